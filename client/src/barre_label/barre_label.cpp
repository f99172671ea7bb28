/*
 * Turns pointer offsets into frets on a fifteen-sector dial, and frets into label text and back.
 * The dial's hit test and its spoke layout share the same 24° step and numeral order, so they must
 * change together. Composing cleans its inputs first, so its labels parse back, while parsing
 * cleans nothing.
 */
#include "client/src/barre_label/barre_label.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/src/text_space.hpp"
#include "shared/src/unicode/properties.hpp"

namespace client::barre_label {

namespace {

constexpr std::array<std::string_view, 15> kNumerals = {"I",  "II", "III", "IV",  "V",    "VI",  "VII", "VIII",
                                                        "IX", "X",  "XI",  "XII", "XIII", "XIV", "XV"};
constexpr std::array<std::string_view, 3> kFractions = {"½", "⅓", "⅔"};

}  // namespace

std::optional<uint8_t> fret_from_vector(Vec2 v) {
  const double r = std::hypot(static_cast<double>(v.x), static_cast<double>(v.y));
  if (r < 10.0) return std::nullopt;
  // The angle in double precision from the single-precision offset, so that a sector boundary
  // falls where its exact angle says.
  const double deg = 180.0 / std::numbers::pi;
  // Adding 90 puts straight up at zero, and 12 more centres each sector on its spoke: (20, 0)
  // gives 102, so k is 4 and the fret 5.
  double a = std::fmod(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) * deg + 90.0 + 12.0, 360.0);
  // fmod keeps the sign, so offsets up and to the left can come out negative.
  if (a < 0) a += 360.0;
  // A tiny negative angle plus 360 can round to 360 itself, which would give k = 15.
  const int k = std::min(14, static_cast<int>(std::floor(a / 24.0)));
  return static_cast<uint8_t>(k + 1);
}

std::array<std::pair<std::string, Vec2>, 15> spokes(float radius) {
  std::array<std::pair<std::string, Vec2>, 15> out;
  for (int k = 0; k < 15; ++k) {
    const float a = static_cast<float>(k) * 24.0f * std::numbers::pi_v<float> / 180.0f;
    out[k] = {std::string(roman(static_cast<uint8_t>(k + 1))), Vec2{radius * std::sin(a), -radius * std::cos(a)}};
  }
  return out;
}

std::string_view roman(uint8_t fret) { return fret >= 1 && fret <= 15 ? kNumerals[fret - 1] : std::string_view{}; }

// The settings clean what they remember with these two rules too (white space as Unicode has it).
std::string normalize_fraction(std::string_view text) {
  std::string t(base::trim_unicode_space(text));
  return (t == "\u00bd" || t == "\u2153" || t == "\u2154") ? t : std::string();
}

std::string normalize_prefix(std::string_view text) {
  std::string t = shared::unicode::upper(base::trim_unicode_space(text));
  return (t == "C" || t == "B") ? t : std::string("C");
}

std::string compose(std::string_view fraction, std::string_view prefix, uint8_t fret) {
  const uint8_t f = std::clamp<uint8_t>(fret, 1, 15);
  return normalize_fraction(fraction) + normalize_prefix(prefix) + "." + std::string(roman(f));
}

std::optional<Parts> parse(std::string_view label) {
  Parts p;
  for (auto f : kFractions) {
    if (label.starts_with(f)) {
      p.fraction = std::string(f);
      label.remove_prefix(f.size());
      break;
    }
  }
  if (label.empty() || (label[0] != 'B' && label[0] != 'C')) return std::nullopt;
  p.prefix = std::string(1, label[0]);
  label.remove_prefix(1);
  if (label.empty() || label[0] != '.') return std::nullopt;
  label.remove_prefix(1);
  for (size_t k = 0; k < kNumerals.size(); ++k) {
    // The whole remainder must match, so "VII" is not taken for "V" and a trailing space fails.
    if (label == kNumerals[k]) {
      p.fret = static_cast<uint8_t>(k + 1);
      return p;
    }
  }
  return std::nullopt;
}

}  // namespace client::barre_label
