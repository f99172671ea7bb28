#pragma once
// A piano stamp as it is stored: a finger number (with an optional hand prefix, perhaps in
// editorial parentheses) or a pedal mark.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"

namespace shared::piano_stamp {

enum class PianoSymbol {
  Finger1,
  Finger2,
  Finger3,
  Finger4,
  Finger5,
  PedalDown,
  PedalUp,
  UnaCorda,
  TreCorde,
  Sostenuto
};
TESSALINE_ENUM(PianoSymbol, Finger1, Finger2, Finger3, Finger4, Finger5, PedalDown, PedalUp, UnaCorda, TreCorde,
               Sostenuto)

enum class HandPrefix { None, Right, Left };
TESSALINE_ENUM(HandPrefix, None, Right, Left)

bool is_finger(PianoSymbol s);
// The label's font size as a share of the stamp's drawn size.
float glyph_scale(PianoSymbol s);
// A finger's digit with its prefix ("R", "L"), in parentheses when editorial; a pedal symbol's
// own text.
std::string label(PianoSymbol s, HandPrefix hand, bool editorial);
// Half width and half height of the drawn label's ink, as shares of the stamp's size: the row
// "piano:" + label of the ink extents that every stamp kind shares.
std::pair<float, float> half_ratio(PianoSymbol s, HandPrefix hand, bool editorial);

// The symbol and hand prefix of a slot of the pedal dial (5 slots) and the fingering dial (15).
PianoSymbol pedal_dial_symbol(std::uint32_t slot);
std::pair<PianoSymbol, HandPrefix> fingering_dial_symbol(std::uint32_t slot);

struct PianoStampData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0, 0};
  PianoSymbol symbol = PianoSymbol::Finger1;
  HandPrefix hand = HandPrefix::None;
  bool editorial = false;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  float size = 20.0f;
  TESSALINE_RECORD(PianoStampData, id, author, page_index, pos, symbol, hand, editorial, color, size)
  TESSALINE_FIELD_OPTIONS(base::defaulted("hand"), base::defaulted("editorial"), base::defaulted("color"),
                          base::defaulted("size"))
  bool operator==(const PianoStampData&) const = default;

  std::string label() const { return piano_stamp::label(symbol, hand, editorial); }
  // Whether the point lies in the label's box around the centre, drawn at `drawn_size` (edges hit).
  bool hit(std::array<float, 2> centre, float drawn_size, std::array<float, 2> point) const;
  // A copy with the editorial flag set; none for a pedal mark.
  std::optional<PianoStampData> with_editorial(bool flag) const;
  // The partner pedal mark (down and up, una corda and tre corde); none for others.
  std::optional<PianoStampData> flipped() const;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(pos, f);
  }
};

}  // namespace shared::piano_stamp
