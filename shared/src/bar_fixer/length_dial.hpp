#pragma once
// The round dial the bar fixer picks a length on: six sectors from a whole note (top) clockwise
// to a thirty-second note, and a centre that toggles the dot of the chosen value.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "score_reader/src/frac.hpp"

namespace shared::bar_fixer::length_dial {

inline constexpr std::array<const char*, 6> kLabels = {"1", "1/2", "1/4", "1/8", "1/16", "1/32"};

// A sector's index, or the centre.
struct Centre {
  bool operator==(const Centre&) const = default;
};
using DialPick = std::variant<std::uint8_t, Centre>;

// The pick under a pointer at (dx, dy) from the centre (y downwards); none outside the rim.
std::optional<DialPick> pick(float dx, float dy, float radius);
// The length a pick selects, given the sector chosen now and whether it is dotted.
std::optional<score_reader::Frac> chosen(const DialPick& p, std::optional<std::uint8_t> current, bool dotted);
// The sector and dot of a length; none for a length the dial does not hold.
std::optional<std::pair<std::uint8_t, bool>> place_of(score_reader::Frac length);

}  // namespace shared::bar_fixer::length_dial
