#pragma once
// Which short vertical strokes are stems, and which head each stem carries.
#include <optional>
#include <span>
#include <vector>

#include "score_reader/src/staff_reading/model.hpp"

namespace score_reader::staff_reading {

// Strokes long enough to be stems, over the staff, away from bar lines. With `opus`, a shorter
// stroke counts when a beam meets one of its ends.
std::vector<Stroke> stem_lines(std::span<const Stroke> strokes, const Frame& f, std::span<const Beam> beams,
                               std::span<const float> bar_lines, bool opus);

// Joins the pieces of a stem that a notehead breaks in two.
std::vector<Stroke> join_split_stems(std::vector<Stroke> stems, std::span<const G> glyphs, std::span<const Beam> beams,
                                     float sp);

// Adds a second copy of a head that carries both an up and a down stem (two voices in unison).
std::vector<G> with_shared_twins(std::vector<G> glyphs, std::span<const Stroke> stems, float sp);

struct StemOf {
  std::size_t stem = 0;
  bool up = false;
  friend bool operator==(const StemOf&, const StemOf&) = default;
};

// For every glyph, the stem of a head (none for a stemless head or any other glyph).
std::vector<std::optional<StemOf>> assign_stems(std::span<const G> glyphs, std::span<const Stroke> stems,
                                                std::span<const Beam> beams, float sp);

}  // namespace score_reader::staff_reading
