#pragma once
// A hand-written bar of music on a score page: a five-line staff with an optional clef and time
// signature and a row of notes, chords and rests.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/json.hpp"
#include "shared/src/mark_point/mark_point.hpp"
#include "base/src/result.hpp"
#include "shared/src/metronome/note_value.hpp"
#include "shared/src/staff_bar/staff_armed.hpp"

namespace shared::staff_bar {

enum class Stem { Auto, Up, Down };
TESSALINE_ENUM(Stem, Auto, Up, Down)

// Staff steps are half spaces: 0 the bottom line, 8 the top line.
inline constexpr std::int8_t kLowestStep = -6;
inline constexpr std::int8_t kHighestStep = 14;
inline constexpr std::size_t kMaxEvents = 64;
inline constexpr std::size_t kMaxHeads = 6;

struct StaffHead {
  std::int8_t step = 0;
  StaffAccidental accidental = StaffAccidental::None;
  TESSALINE_RECORD(StaffHead, step, accidental)
  TESSALINE_FIELD_OPTIONS(base::defaulted("accidental"))
  bool operator==(const StaffHead&) const = default;
};

struct StaffEvent {
  metronome::NoteValue value = metronome::NoteValue::Quarter;
  bool dotted = false;
  std::vector<StaffHead> heads;  // empty: a rest
  TESSALINE_RECORD(StaffEvent, value, dotted, heads)
  TESSALINE_FIELD_OPTIONS(base::defaulted("dotted"), base::defaulted("heads"))
  bool operator==(const StaffEvent&) const = default;
};

// Ticks of a written value: a quarter is 3360; a dot adds half (rounded down).
std::uint32_t ticks(metronome::NoteValue value, bool dotted);

struct StaffBarData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0.0f, 0.0f};  // left end of the middle line
  float length = 180.0f;
  float space = 6.0f;
  Clef clef = Clef::Treble;
  std::optional<TimeSig> time;
  std::vector<StaffEvent> events;
  std::array<std::uint8_t, 4> color = {58, 58, 60, 255};
  std::vector<Stem> stems;  // stem of event i; missing entries are Auto
  TESSALINE_RECORD(StaffBarData, id, author, page_index, pos, length, space, clef, time, events, color, stems)
  TESSALINE_FIELD_OPTIONS(base::defaulted("stems"), base::hooked("stems"))
  // The array form's last value, the stems, is read leniently, as in the binary form: one that
  // cannot be read gives none. A "stems" key is read as any other.
  static bool tessaline_json_field(base::json::Cursor& c, StaffBarData& out, std::string_view key);
  bool operator==(const StaffBarData&) const = default;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(pos, f);
  }

  // The bar within the record's limits, so that no reader lays out more than a bar can hold: at
  // most 64 events and as many stems, at most 6 heads an event, sorted by step with no two on one
  // step, every step in -6..14, an invalid time signature dropped, trailing Auto stems dropped.
  StaffBarData sanitized() const;
  // The same, in place.
  void sanitize();
};

// Reads one stored bar (a document item): its fields in order, bytes after it ignored. Bars
// stored before stems existed end after `color`, and read with no stems. The bar comes back as
// it was written, within its bounds or not, so that writing it again loses nothing; the layout
// and the hit test hold it to the bounds where they read it.
base::Result<StaffBarData> decode_staff_bar(std::span<const std::uint8_t> bytes);

}  // namespace shared::staff_bar
