#include "shared/src/piano_stamp/piano_stamp.hpp"

#include <string_view>

namespace shared::piano_stamp {

bool is_finger(PianoSymbol s) { return static_cast<int>(s) <= static_cast<int>(PianoSymbol::Finger5); }

std::string label(PianoSymbol s, HandPrefix hand, bool editorial) {
  static constexpr std::array<std::string_view, 10> kText = {"1",          "2",          "3",    "4",    "5",
                                                             "\U0001D1AE", "\U0001D1AF", "U.C.", "T.C.", "Sost."};
  const std::string_view t = kText[static_cast<std::size_t>(s)];
  if (!is_finger(s)) return std::string(t);
  std::string out = hand == HandPrefix::Right ? "R" : hand == HandPrefix::Left ? "L" : "";
  out += t;
  return editorial ? "(" + out + ")" : out;
}

}  // namespace shared::piano_stamp
