/*
 * Maps a pointer to a pick, a pick to a length, and a length back to its place on the dial. All
 * three share one scale: sector s is 1 / 2^s of a whole note, plain or dotted.
 */
#include "shared/src/bar_fixer/length_dial.hpp"

#include <cmath>
#include <numbers>

namespace shared::bar_fixer::length_dial {

using score_reader::Frac;

namespace {
Frac value_of(std::uint8_t sector) { return Frac{1, std::uint32_t{1} << sector}; }
Frac dotted_of(Frac f) { return f * Frac{3, 2}; }
}  // namespace

std::optional<DialPick> pick(float dx, float dy, float radius) {
  // In the pointer's own precision, so that a pointer at 0.38 of the radius is on the sector.
  const float d = std::hypot(dx, dy);
  if (d > radius) return std::nullopt;
  if (d < 0.38f * radius) return Centre{};
  double a = std::atan2(double(dx), -double(dy));
  if (a < 0) a += 2 * std::numbers::pi;
  // Half a sector is added so that sector 0 is centred on the top: straight right gives (90 + 30)
  // / 60 = 2, a quarter, and 345 degrees gives 6.25, which wraps to 0.
  const auto sector = static_cast<int>(std::floor((a + std::numbers::pi / 6) / (std::numbers::pi / 3))) % 6;
  return static_cast<std::uint8_t>(sector);
}

std::optional<Frac> chosen(const DialPick& p, std::optional<std::uint8_t> current, bool dotted) {
  if (const auto* sector = std::get_if<std::uint8_t>(&p)) {
    if (*sector > 5) return std::nullopt;
    return value_of(*sector);
  }
  // The centre needs a sector to act on; without one there is no length to dot.
  if (!current || *current > 5) return std::nullopt;
  return dotted ? value_of(*current) : dotted_of(value_of(*current));
}

std::optional<std::pair<std::uint8_t, bool>> place_of(Frac length) {
  for (std::uint8_t s = 0; s < 6; ++s) {
    if (Frac::compare(length, value_of(s)) == 0) return std::make_pair(s, false);
    if (Frac::compare(length, dotted_of(value_of(s))) == 0) return std::make_pair(s, true);
  }
  return std::nullopt;
}

}  // namespace shared::bar_fixer::length_dial
