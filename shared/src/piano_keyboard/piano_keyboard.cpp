/*
 * Supplies the fixed tables behind the diagram and the marks: the preset dots with their
 * fingerings, and the short text of each enum value. Every lookup uses the enum value as an array
 * index without a range check, so each table must keep its enum's declared order.
 */
#include "shared/src/piano_keyboard/piano_keyboard.hpp"

namespace shared::piano_keyboard {

std::vector<KeyDot> dots(KeyboardPreset preset, KeyboardHand hand) {
  struct Row {
    std::vector<std::uint8_t> keys, right, left;
  };
  // The three lists of a row must be equally long, since one index walks both the keys and the
  // chosen hand's fingers. Triad1st for the left hand gives keys 4, 7, 12 with fingers 5, 3, 1.
  static const std::array<Row, 5> kRows = {{
      {{0, 2, 4, 5, 7}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
      {{0, 4, 7}, {1, 3, 5}, {5, 3, 1}},
      {{4, 7, 12}, {1, 2, 5}, {5, 3, 1}},
      {{7, 12, 16}, {1, 3, 5}, {5, 2, 1}},
      {{0, 12}, {1, 5}, {5, 1}},
  }};
  const Row& r = kRows[static_cast<std::size_t>(preset)];
  const auto& fingers = hand == KeyboardHand::Right ? r.right : r.left;
  std::vector<KeyDot> out;
  for (std::size_t i = 0; i < r.keys.size(); ++i) out.push_back({r.keys[i], fingers[i]});
  return out;
}

std::string_view label(TouchMark m) {
  static constexpr std::array<std::string_view, 4> k = {"Drop", "Lift", "Roll", "Cant."};
  return k[static_cast<std::size_t>(m)];
}
std::string_view label(Numeral n) {
  static constexpr std::array<std::string_view, 8> k = {"I", "ii", "iii", "IV", "V", "V7", "vi", "vii\u00b0"};
  return k[static_cast<std::size_t>(n)];
}
std::string_view label(Figure f) {
  static constexpr std::array<std::string_view, 7> k = {"6", "6/4", "7", "6/5", "4/3", "4/2", "Cad."};
  return k[static_cast<std::size_t>(f)];
}
std::string_view label(VoiceBalance v) {
  static constexpr std::array<std::string_view, 5> k = {"", "S", "A", "T", "B"};
  return k[static_cast<std::size_t>(v)];
}

}  // namespace shared::piano_keyboard
