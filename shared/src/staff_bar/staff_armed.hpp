#pragma once
// The armed staff tool: what new staff bars and new notes are made from.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/src/fields.hpp"
#include "shared/src/metronome/note_value.hpp"

namespace shared::staff_bar {

struct StaffEvent;

enum class Clef { Treble, Bass, Alto, Tenor, None };
TESSALINE_ENUM(Clef, Treble, Bass, Alto, Tenor, None)

enum class StaffAccidental { None, Sharp, Flat, Natural };
TESSALINE_ENUM(StaffAccidental, None, Sharp, Flat, Natural)

struct TimeSig {
  std::uint8_t num = 4;
  std::uint8_t den = 4;
  TESSALINE_RECORD(TimeSig, num, den)
  bool operator==(const TimeSig&) const = default;

  // num 1..16 and den 1, 2, 4, 8 or 16.
  static bool is_valid(std::uint8_t num, std::uint8_t den);
  bool valid() const { return is_valid(num, den); }
  // "6/8" (spaces around either number allowed, a leading "+" too); none unless valid.
  static std::optional<TimeSig> parse(std::string_view text);
  std::string label() const;
};

struct StaffArmed {
  Clef clef = Clef::Treble;
  std::optional<TimeSig> time;
  metronome::NoteValue value = metronome::NoteValue::Quarter;
  bool dotted = false;
  bool rest = false;
  bool chord = false;
  StaffAccidental accidental = StaffAccidental::None;
  std::array<std::uint8_t, 4> color = {58, 58, 60, 255};
  float space = 6.0f;
  TESSALINE_RECORD(StaffArmed, clef, time, value, dotted, rest, chord, accidental, color, space)
  // An array of more values than nine fails with its count too, as a shorter one does.
  static constexpr bool tessaline_json_exact_array = true;
  bool operator==(const StaffArmed&) const = default;

  // A new note of the armed value and dot: a rest when `rest` is set, else one head on the step
  // with the armed accidental.
  StaffEvent event(std::int8_t step) const;
};

}  // namespace shared::staff_bar
