#pragma once
// The text label of a barre mark: an optional fraction character (½, ⅓ or ⅔) saying how much of
// the strings it covers, the barre letter "C" or "B", a full stop and the fret as a Roman numeral
// from I to XV (C.VII, ½B.III). Also the barre dial's geometry: fifteen spokes clockwise from
// straight up, 24° apart, each picking ±12° around it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace client::barre_label {

struct Vec2 {
  float x = 0;
  float y = 0;
};

struct Parts {
  std::string fraction;  // empty, "½", "⅓" or "⅔"
  std::string prefix;    // "C" or "B"
  uint8_t fret = 1;      // 1..15
  bool operator==(const Parts&) const = default;
};

// The fret a click at offset v from the dial's centre picks (y grows downward); nothing when v is
// shorter than 10 points.
std::optional<uint8_t> fret_from_vector(Vec2 v);

// The dial's fifteen labels with their offsets from the centre at the given radius.
std::array<std::pair<std::string, Vec2>, 15> spokes(float radius);

// The Roman numeral of a fret 1..15 (empty outside).
std::string_view roman(uint8_t fret);

// fraction + prefix + "." + numeral, with the fraction cleaned, the prefix normalised and the
// fret clamped to 1..15.
std::string compose(std::string_view fraction, std::string_view prefix, uint8_t fret);

// The parts of a label as compose makes it, read byte for byte; nothing for anything else.
std::optional<Parts> parse(std::string_view label);

// Trimmed and upper-cased: "C" or "B" when it is exactly one of them, else "C".
std::string normalize_prefix(std::string_view text);
// Trimmed: "½", "⅓" or "⅔" when it is exactly one of them, else empty.
std::string normalize_fraction(std::string_view text);

}  // namespace client::barre_label
