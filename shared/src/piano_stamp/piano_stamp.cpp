/*
 * Builds a stamp's text, maps dial slots to symbols, tests a point against the stamp, and makes
 * changed copies for editing. The text is also the key to the shared ink extents, so the hit box
 * follows the hand prefix and the parentheses. The editing methods leave the stamp itself
 * untouched and return nothing when the change does not apply to its symbol.
 */
#include "shared/src/piano_stamp/piano_stamp.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "shared/src/stamp_ink/stamp_ink.hpp"

namespace shared::piano_stamp {

// Relies on the five fingers being declared before the pedal symbols in PianoSymbol.
bool is_finger(PianoSymbol s) { return static_cast<int>(s) <= static_cast<int>(PianoSymbol::Finger5); }

std::string label(PianoSymbol s, HandPrefix hand, bool editorial) {
  static constexpr std::array<std::string_view, 10> kText = {"1",          "2",          "3",    "4",    "5",
                                                             "\U0001D1AE", "\U0001D1AF", "U.C.", "T.C.", "Sost."};
  const std::string_view t = kText[static_cast<std::size_t>(s)];
  // Pedal symbols ignore both the hand and the editorial flag.
  if (!is_finger(s)) return std::string(t);
  std::string out = hand == HandPrefix::Right ? "R" : hand == HandPrefix::Left ? "L" : "";
  out += t;
  return editorial ? "(" + out + ")" : out;
}

float glyph_scale(PianoSymbol s) {
  if (is_finger(s)) return 0.8f;
  if (s == PianoSymbol::PedalDown || s == PianoSymbol::PedalUp) return 1.6f;
  return 0.55f;
}

std::pair<float, float> half_ratio(PianoSymbol s, HandPrefix hand, bool editorial) {
  // A label without an ink row gets a zero box, which only a point exactly at the centre can hit.
  return stamp_ink::glyph_ratio("piano:" + label(s, hand, editorial)).value_or(std::pair{0.0f, 0.0f});
}

PianoSymbol pedal_dial_symbol(std::uint32_t slot) {
  static constexpr PianoSymbol kSlots[] = {PianoSymbol::PedalDown, PianoSymbol::PedalUp, PianoSymbol::UnaCorda,
                                           PianoSymbol::TreCorde, PianoSymbol::Sostenuto};
  return kSlots[slot % 5];
}

std::pair<PianoSymbol, HandPrefix> fingering_dial_symbol(std::uint32_t slot) {
  slot %= 15;
  static constexpr HandPrefix kHands[] = {HandPrefix::None, HandPrefix::Right, HandPrefix::Left};
  // Each run of five slots is one hand and the remainder is the finger: slot 7 gives 7 / 5 = 1 and
  // 7 % 5 = 2, so Right with Finger3, "R3".
  return {static_cast<PianoSymbol>(slot % 5), kHands[slot / 5]};
}

bool PianoStampData::hit(std::array<float, 2> centre, float drawn_size, std::array<float, 2> point) const {
  const auto [hw, hh] = half_ratio(symbol, hand, editorial);
  return std::fabs(point[0] - centre[0]) <= drawn_size * hw && std::fabs(point[1] - centre[1]) <= drawn_size * hh;
}

std::optional<PianoStampData> PianoStampData::with_editorial(bool flag) const {
  if (!is_finger(symbol)) return std::nullopt;
  PianoStampData out = *this;
  out.editorial = flag;
  return out;
}

std::optional<PianoStampData> PianoStampData::flipped() const {
  PianoStampData out = *this;
  switch (symbol) {
    case PianoSymbol::PedalDown: out.symbol = PianoSymbol::PedalUp; break;
    case PianoSymbol::PedalUp: out.symbol = PianoSymbol::PedalDown; break;
    case PianoSymbol::UnaCorda: out.symbol = PianoSymbol::TreCorde; break;
    case PianoSymbol::TreCorde: out.symbol = PianoSymbol::UnaCorda; break;
    // Fingers and Sostenuto have no partner.
    default: return std::nullopt;
  }
  return out;
}

}  // namespace shared::piano_stamp
