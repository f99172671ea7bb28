#pragma once
// A ruler's custom rhythm on its two rails: cutting a rail to the bar, onsets and ticks, the
// palette of values the rhythm editor offers and which of them may come next (so that the bar can
// always be completed exactly), and the layout of a ruler with its rhythm glyphs and tuplet
// brackets. Time is in ticks, a quarter being 3360.
#include <cstdint>
#include <utility>
#include <vector>

#include "shared/src/metric_ruler/metric_ruler.hpp"
#include "shared/src/metric_ruler/ruler_layout.hpp"

namespace shared::metric_ruler {

enum class Rail : std::uint8_t { Top, Bottom };
enum class PaletteGroup : std::uint8_t {
  Plain,
  Dotted,
  Triplets,
  Quintuplets,
  Sextuplets,
  Septuplets,
  Duplets,
  Quadruplets
};

// Beats × 3360, or × 5040 in compound time.
std::uint32_t bar_ticks(const MetricRulerConfig& config);

// The longest prefix of the notes that fits in the bar.
std::vector<RhythmNote> fitting(const std::vector<RhythmNote>& notes, std::uint32_t bar);
// The notes of a rail that fit; the bottom rail is the beat until one is written.
std::vector<RhythmNote> rail(const CustomRhythm& rhythm, const MetricRulerConfig& config, Rail which);
CustomRhythm fitting_prefix(const MetricRulerConfig& config, const CustomRhythm& rhythm);
std::uint32_t rail_remaining(const MetricRulerConfig& config, const std::vector<RhythmNote>& notes);
std::vector<std::pair<std::uint32_t, RhythmNote>> onsets(const std::vector<RhythmNote>& notes);

using PaletteRow = std::pair<PaletteGroup, std::vector<RhythmNote>>;
std::vector<PaletteRow> palette(const MetricRulerConfig& config);
// The values that may be written next: each leaves a span the palette can fill exactly.
std::vector<PaletteRow> rail_options(const MetricRulerConfig& config, const std::vector<RhythmNote>& notes, bool rest);
// Whether a span of this many ticks can be written exactly with the palette's values.
bool fillable(bool compound, std::uint32_t ticks);

std::vector<RulerTickPoint> custom_ticks(const MetricRulerConfig& config, const CustomRhythm& rhythm);

// The ruler's two rails with the rhythm's glyphs and tuplet brackets; returns the new extent.
float rail_glyphs(RulerLayout& layout, const MetricRulerConfig& config, const CustomRhythm& rhythm, Rail which,
                  float y0, float dir, float length, float s);
RulerLayout custom_layout(const MetricRulerConfig& config, const CustomRhythm& rhythm, float length, float size);
bool hit(const MetricRulerConfig& config, const CustomRhythm& rhythm, float size, RulerPoint origin, float length,
         RulerPoint point);

}  // namespace shared::metric_ruler
