#pragma once
// The piano keyboard diagram and the piano touch and harmony marks, as they are stored.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"
#include "shared/src/piano_keyboard/keyboard_options.hpp"

namespace shared::piano_keyboard {

// A dot on key `key` (chromatic from the diagram's lowest C) with a finger 1..5.
struct KeyDot {
  std::uint8_t key = 0;
  std::uint8_t finger = 1;
  TESSALINE_RECORD(KeyDot, key, finger)
  bool operator==(const KeyDot&) const = default;
};

struct PianoKeyboardData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0, 0};  // top-left corner of the diagram's box
  std::uint8_t octaves = 2;
  std::vector<KeyDot> keys;
  KeyLabels labels = KeyLabels::Fingers;
  KeyboardHand hand = KeyboardHand::Right;
  float scale = 1.0f;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  TESSALINE_RECORD(PianoKeyboardData, id, author, page_index, pos, octaves, keys, labels, hand, scale, color)
  bool operator==(const PianoKeyboardData&) const = default;

  // A new diagram with the preset's dots for the hand, sanitized.
  static PianoKeyboardData from_preset(std::string id, std::string author, std::uint16_t page_index,
                                       std::array<float, 2> pos, KeyboardPreset preset, std::uint8_t octaves,
                                       KeyLabels labels, KeyboardHand hand, float scale,
                                       std::array<std::uint8_t, 4> color);
  // Two or three octaves; dots on existing keys only, the first of a key kept, fingers 1..5,
  // sorted by key; the scale within 0.5..1.5.
  PianoKeyboardData sanitized() const;
  void set_octaves(std::uint8_t n);
  // Cycles the key's dot through none, 1, 2, 3, 4, 5, none.
  void tap_key(std::uint8_t key);
  // Moves every dot; dots moved off the keyboard are dropped.
  void transpose(std::int8_t semitones);
  // The pitch name ("C♯") or the finger digit, as the diagram's labels say.
  std::string dot_label(std::uint8_t key, std::uint8_t finger) const;
  // The highest key: 24 for two octaves, 36 for three.
  std::uint8_t top_key() const { return octaves < 3 ? 24 : 36; }

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(pos, f);
  }
};

// The dots of a preset for a hand.
std::vector<KeyDot> dots(KeyboardPreset preset, KeyboardHand hand);

enum class TouchMark { ArmDrop, WristLift, DropRoll, Cantabile };
TESSALINE_ENUM(TouchMark, ArmDrop, WristLift, DropRoll, Cantabile)
constexpr bool tessaline_enum_names_only(TouchMark) { return true; }  // JSON: the name as a string
std::string_view label(TouchMark m);

enum class Numeral { I, Ii, Iii, IV, V, V7, Vi, ViiDim };
TESSALINE_ENUM(Numeral, I, Ii, Iii, IV, V, V7, Vi, ViiDim)
constexpr bool tessaline_enum_names_only(Numeral) { return true; }  // JSON: the name as a string
std::string_view label(Numeral n);

enum class Figure { Six, SixFour, Seven, SixFive, FourThree, FourTwo, Cad64 };
TESSALINE_ENUM(Figure, Six, SixFour, Seven, SixFive, FourThree, FourTwo, Cad64)
constexpr bool tessaline_enum_names_only(Figure) { return true; }  // JSON: the name as a string
std::string_view label(Figure f);

enum class VoiceBalance { None, Soprano, Alto, Tenor, Bass };
TESSALINE_ENUM(VoiceBalance, None, Soprano, Alto, Tenor, Bass)
constexpr bool tessaline_enum_names_only(VoiceBalance) { return true; }  // JSON: the name as a string
std::string_view label(VoiceBalance v);

struct HarmonyMark {
  Numeral numeral = Numeral::I;
  std::optional<Figure> figure;
  VoiceBalance voice = VoiceBalance::None;
  TESSALINE_RECORD(HarmonyMark, numeral, figure, voice)
  TESSALINE_FIELD_OPTIONS(base::defaulted("voice"))
  bool operator==(const HarmonyMark&) const = default;
  // The mark's one-line text: "V7 · S", "V 6/5", "I cad. 6/4" (shared/src/piano_keyboard/mark_layout.cpp).
  std::string label() const;
};

// The alternatives of PianoMark, named as the stored variants.
struct Touch {
  TouchMark mark = TouchMark::ArmDrop;
  TESSALINE_NEWTYPE(Touch, mark)
  bool operator==(const Touch&) const = default;
};
struct Harmony {
  HarmonyMark mark;
  TESSALINE_NEWTYPE(Harmony, mark)
  bool operator==(const Harmony&) const = default;
};
using PianoMark = std::variant<Touch, Harmony>;

struct PianoMarkData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0, 0};  // the mark's centre
  PianoMark mark;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
  float size = 20.0f;
  TESSALINE_RECORD(PianoMarkData, id, author, page_index, pos, mark, color, size)
  TESSALINE_FIELD_OPTIONS(base::defaulted("color"), base::defaulted("size"))
  bool operator==(const PianoMarkData&) const = default;

  // A copy with the voice replaced, for a harmony mark; none for a touch mark.
  std::optional<PianoMarkData> with_voice(VoiceBalance voice) const;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(pos, f);
  }
};

}  // namespace shared::piano_keyboard
