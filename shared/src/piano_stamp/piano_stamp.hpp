#pragma once
// A piano stamp as it is stored: a finger number (with an optional hand prefix, perhaps in
// editorial parentheses) or a pedal mark.
#include <array>
#include <cstdint>
#include <string>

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
// A finger's digit with its prefix ("R", "L"), in parentheses when editorial; a pedal symbol's
// own text.
std::string label(PianoSymbol s, HandPrefix hand, bool editorial);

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

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(pos, f);
  }
};

}  // namespace shared::piano_stamp
