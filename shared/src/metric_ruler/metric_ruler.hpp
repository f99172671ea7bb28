#pragma once
// A placed metric ruler, the custom rhythm of its two rails and its beam overrides: the records
// as they are stored. Their geometry is drawn elsewhere.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"
#include "shared/src/metric_ruler/metric_ruler_config.hpp"
#include "shared/src/metronome/note_value.hpp"

namespace shared::metric_ruler {

using metronome::NoteValue;

struct MetricRulerData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> start = {0, 0};
  std::array<float, 2> end = {0, 0};
  MetricRulerConfig config;
  float size = 12.0f;
  std::array<std::uint8_t, 4> color = {212, 175, 55, 255};
  TESSALINE_RECORD(MetricRulerData, id, author, page_index, start, end, config, size, color)
  bool operator==(const MetricRulerData&) const = default;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(start, f);
    mark_point::map_point(end, f);
  }
};

float clamp_size(float size);              // 6..36, 12 when not finite
std::uint8_t clamp_beats(std::uint8_t n);  // 1..12

enum class Tuplet { None, Triplet, Quintuplet, Sextuplet, Septuplet, Duplet, Quadruplet };
TESSALINE_ENUM(Tuplet, None, Triplet, Quintuplet, Sextuplet, Septuplet, Duplet, Quadruplet)
// A tuplet note lasts num/den of its plain value.
std::pair<std::uint32_t, std::uint32_t> ratio(Tuplet t);

struct RhythmNote {
  NoteValue value = NoteValue::Quarter;
  bool dotted = false;
  Tuplet tuplet = Tuplet::None;
  bool rest = false;
  TESSALINE_RECORD(RhythmNote, value, dotted, tuplet, rest)
  bool operator==(const RhythmNote&) const = default;

  std::uint32_t duration() const;  // ticks; a quarter is 3360
  std::string glyph() const;       // music-font text
  std::string describe() const;    // "dotted triplet eighth note"
};

struct CustomRhythm {
  std::vector<RhythmNote> notes;                  // the top rail
  std::optional<std::vector<RhythmNote>> bottom;  // absent: the beat
  TESSALINE_RECORD(CustomRhythm, notes, bottom)
  bool operator==(const CustomRhythm&) const = default;
};

// The user's exceptions to the default beaming: (onset of the gap's later note, joined).
struct BeamOverrides {
  std::vector<std::pair<std::uint32_t, bool>> top;
  std::vector<std::pair<std::uint32_t, bool>> bottom;
  TESSALINE_RECORD(BeamOverrides, top, bottom)
  bool operator==(const BeamOverrides&) const = default;
};

}  // namespace shared::metric_ruler
