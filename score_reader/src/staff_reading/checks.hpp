#pragma once
// Small geometric checks of the staff reading that stand on their own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/staff_reading/marks.hpp"
#include "score_reader/src/staff_reading/model.hpp"

namespace score_reader::staff_reading {

// Whether a proposed set of implied triplets is worth trying: every other chord of the bar
// ([left, right)) with the stem direction of one of the set's items stands at the start of a
// triple and lasts at least three times each of the set's durations, and no other chord has one
// of those durations exactly.
bool triplet_set_fits(std::span<const std::size_t> set, std::span<const Item> items, float left, float right, float sp);

// The items of a bar from `left` to `right`: an item belongs a little beyond either edge (a wide
// margin lets up stems reach a space back and down stems a space on), unless an item of its stem
// direction at its x was taken already or it is excluded.
std::vector<std::size_t> items_of_bar(std::span<const Item> items, float left, float right, float sp, bool wide_margin,
                                      std::span<const std::pair<float, std::optional<bool>>> taken,
                                      const std::set<std::size_t>& excluded);

// The items with a known stem in that direction (when asked) and shorter than a quarter (when asked).
std::vector<std::size_t> items_by(std::span<const Item> items, std::span<const std::size_t> indices,
                                  std::optional<bool> direction, bool short_only);

// Whether a head stands between parentheses on its line: the glyphs of its left and right one.
std::optional<std::pair<std::size_t, std::size_t>> parenthesised(std::span<const G> glyphs, std::size_t head, float sp);

// The stems of cue-sized heads: lines of about the reference length ending at a small head,
// beside no bar line and not taken already; down to half of it where a beam meets the far end.
std::vector<Stroke> cue_stems(std::span<const Stroke> lines, const Frame& f, std::span<const float> bar_lines,
                              std::span<const G> glyphs, float reference_length, std::span<const Stroke> taken,
                              std::span<const Beam> beams);

// The accidentals without those an ornament owns that stand after music in their bar: a head
// between the bar's start and half a space before the accidental.
std::vector<std::size_t> accidentals_after_music(std::span<const std::size_t> accidentals,
                                                 const std::map<std::size_t, OrnamentSign>& ornament_accidentals,
                                                 std::span<const G> glyphs, std::span<const float> bar_lines,
                                                 const Frame& f);

// The MIDI numbers a reading plays, its held notes included.
std::set<uint8_t> distinct_pitches(const notation::MeasureMusic& m);

// The first candidate length at which the bar reads (`read` reads it at a length, no short bar
// allowed); with `single_pitch` a reading of more than one pitch is passed over.
std::optional<std::pair<Frac, notation::MeasureMusic>> first_fitting_length(
    std::span<const Frac> lengths, const std::function<std::optional<notation::MeasureMusic>(Frac)>& read,
    bool single_pitch);

}  // namespace score_reader::staff_reading
