#pragma once
// Chords, rests and their written durations, with dots and tuplets.
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "score_reader/src/staff_reading/model.hpp"
#include "score_reader/src/staff_reading/stems.hpp"

namespace score_reader::staff_reading {

struct AltPair {
  std::size_t item = 0;
  Item dotted, plain;
};

struct ItemList {
  std::vector<Item> items;
  std::vector<std::pair<std::size_t, std::size_t>> chord_tuplets;  // (item, tuplet)
  std::vector<std::pair<std::size_t, std::size_t>> chord_beams;    // (item, longest beam)
  std::vector<AltPair> alternatives;
  std::vector<std::size_t> used;  // glyphs the items took (heads, flags, dots, rests)
  std::vector<Fault> faults;      // tuplets that do not fit their notes
  float reference_size = 0;       // median size of the staff's full-size heads
};

struct ItemInput {
  std::span<const G> glyphs;
  std::span<const Stroke> stems;
  std::span<const std::optional<StemOf>> stem_of;
  std::span<const Beam> beams;
  std::span<const TupletSpan> tuplets;
  std::span<const float> bar_lines;
  std::span<const Stroke> strokes;  // every straight stroke, for lines spanning the staff
  Frame frame;
  bool opus = false;
};

// Whether the dot at `dot` is one of a repeat sign's two dots.
bool repeat_dot(std::span<const G> glyphs, std::size_t dot, const Frame& f, std::span<const float> bar_lines,
                std::span<const Stroke> strokes);

ItemList build_items(const ItemInput& in);

// The dot factor of one or two dot columns.
Frac dot_factor(uint8_t dots);

}  // namespace score_reader::staff_reading
