/*
 * Gives the length, music-font text and spoken name of a rhythm note, and the limits for ruler
 * size and beat count. Tables here are indexed by the enum values, so their order must match the
 * enums.
 */
#include "shared/src/metric_ruler/metric_ruler.hpp"

#include <algorithm>
#include <cmath>

#include "base/src/utf8.hpp"

namespace shared::metric_ruler {

// Finiteness is tested first because std::clamp would let NaN through; infinity also becomes 12,
// not 36.
float clamp_size(float size) { return std::isfinite(size) ? std::clamp(size, 6.0f, 36.0f) : 12.0f; }
std::uint8_t clamp_beats(std::uint8_t n) { return std::clamp<std::uint8_t>(n, 1, 12); }

std::pair<std::uint32_t, std::uint32_t> ratio(Tuplet t) {
  switch (t) {
    case Tuplet::None: return {1, 1};
    case Tuplet::Triplet: return {2, 3};
    case Tuplet::Quintuplet: return {4, 5};
    case Tuplet::Sextuplet: return {4, 6};
    case Tuplet::Septuplet: return {4, 7};
    case Tuplet::Duplet: return {3, 2};
    case Tuplet::Quadruplet: return {3, 4};
  }
  return {1, 1};
}

std::uint32_t RhythmNote::duration() const {
  const auto [num, den] = ratio(tuplet);
  // Multiplies before dividing to keep whole ticks. A dotted eighth triplet goes 1680 * 2 = 3360,
  // plus half is 5040, divided by 3 is 1680.
  std::uint32_t b = (13440u >> static_cast<unsigned>(value)) * num;
  if (dotted) b += b / 2;
  return b / den;
}

std::string RhythmNote::glyph() const {
  static constexpr std::array<char32_t, 7> kNotes = {0xE1D2, 0xE1D3, 0xE1D5, 0xE1D7, 0xE1D9, 0xE1DB, 0xE1DD};
  const auto i = static_cast<std::size_t>(value);
  // Rest code points follow one another by index, while those of the notes have gaps and need the
  // table.
  std::string out = base::utf8_of(rest ? static_cast<char32_t>(0xE4E3 + i) : kNotes[i]);
  if (dotted) {
    out.push_back(' ');
    base::append_utf8(out, 0xE1E7);
  }
  return out;
}

std::string RhythmNote::describe() const {
  static constexpr std::array<const char*, 7> kValue = {"whole", "half", "quarter", "eighth", "16th", "32nd", "64th"};
  static constexpr std::array<const char*, 7> kTuplet = {"",          "triplet", "quintuplet", "sextuplet",
                                                         "septuplet", "duplet",  "quadruplet"};
  std::string out;
  if (dotted) out.append("dotted ");
  if (tuplet != Tuplet::None) out.append(kTuplet[static_cast<std::size_t>(tuplet)]).append(" ");
  out.append(kValue[static_cast<std::size_t>(value)]);
  out.append(rest ? " rest" : " note");
  return out;
}

}  // namespace shared::metric_ruler
