#pragma once
// Beams on the rails of a custom rhythm: which neighbouring notes are beamed by default (within
// a beat, or within a tuplet's group), the user's joins and splits kept as overrides, the gap
// under the pointer, flipping a gap, and the layout with noteheads, stems and beams in place of
// the flagged glyphs of every beamed group.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "shared/src/metric_ruler/custom_rhythm.hpp"

namespace shared::metric_ruler_beams {

using namespace shared::metric_ruler;

using Onsets = std::vector<std::pair<std::uint32_t, RhythmNote>>;

// Neither note a rest, both an eighth or shorter.
bool beamable(const RhythmNote& a, const RhythmNote& b);

std::vector<bool> defaults(RulerSubdivision subdivision, const Onsets& onsets);
std::vector<bool> joins(RulerSubdivision subdivision, const Onsets& onsets, const BeamOverrides& overrides, Rail rail);
// Index ranges [first, one past the last) of the beamed groups, each of two or more notes.
std::vector<std::pair<std::size_t, std::size_t>> beam_groups(const MetricRulerConfig& config,
                                                             const CustomRhythm& rhythm, const BeamOverrides& overrides,
                                                             Rail rail);
std::optional<BeamOverrides> toggle_beam(const MetricRulerConfig& config, const CustomRhythm& rhythm,
                                         const BeamOverrides& overrides, Rail rail, std::uint32_t onset);
std::optional<std::pair<Rail, std::uint32_t>> beam_gap_at(const MetricRulerConfig& config, const CustomRhythm& rhythm,
                                                          float length, float size, RulerPoint point);
RulerLayout beamed_layout(const MetricRulerConfig& config, const CustomRhythm& rhythm, const BeamOverrides& overrides,
                          float length, float size);

}  // namespace shared::metric_ruler_beams
