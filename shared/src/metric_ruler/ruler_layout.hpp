#pragma once
// The geometry of a metric ruler in page points relative to its origin (the left end on the line
// through its start; y grows downwards, so negative y lies above the line): beat and pulse ticks,
// counting syllables, the two rails of a polyrhythm, hemiola brackets and the modulation badge,
// with the hit test and the end of a newly placed ruler.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/src/metric_ruler/metric_ruler_config.hpp"

namespace shared::metric_ruler {

using RulerPoint = std::array<float, 2>;

// Pulses of one beat.
std::uint32_t pulses_per_beat(RulerSubdivision s);

enum class TickKind : std::uint8_t { Beat, HalfBeat, Pulse, TopRail, BottomRail, BothRails };

struct RulerTickPoint {
  std::uint32_t num = 0;
  std::uint32_t den = 1;
  TickKind kind = TickKind::Beat;
  bool operator==(const RulerTickPoint&) const = default;
};

enum class LineTone : std::uint8_t { Ink, Guide, Upper, Lower, Shared };

struct RulerLine {
  RulerPoint from{0, 0};
  RulerPoint to{0, 0};
  float width = 1;
  LineTone tone = LineTone::Ink;
  bool operator==(const RulerLine&) const = default;
};

struct RulerText {
  std::string text;
  RulerPoint pos{0, 0};
  float size = 7;
  bool anchor_left = false;  // pos is the left end of the bottom edge; else the middle of the top edge
  bool symbols = false;      // music-note characters, drawn with a font that has them
  LineTone tone = LineTone::Ink;
  bool operator==(const RulerText&) const = default;
};

// One music-font glyph of a custom rhythm's rail, always centred on pos's x.
struct RhythmGlyph {
  std::string text;
  RulerPoint pos{0, 0};
  float size = 12;
  bool below = false;  // hangs below pos (the middle of its top edge); else stands on it
  LineTone tone = LineTone::Ink;
  bool operator==(const RhythmGlyph&) const = default;
};

struct RulerLayout {
  std::vector<RulerLine> lines;
  std::vector<RulerText> texts;
  std::vector<RhythmGlyph> glyphs;  // the glyphs of a custom rhythm
  float top = 0;
  float bottom = 0;
};

// The end of a new ruler: a click rather than a drag (under 10 points across) makes it 0.2 of
// the page wide; the end's y is always the start's.
RulerPoint placement_end(RulerPoint start, RulerPoint end, float page_width);

std::vector<RulerTickPoint> beat_ticks(std::uint8_t num_beats, RulerSubdivision subdivision);
std::vector<RulerTickPoint> calculate_ruler_ticks(std::uint8_t num_beats, RulerSubdivision subdivision,
                                                  const std::optional<PolyrhythmRatio>& polyrhythm);
// The counting syllable of every pulse of the bar, in order (empty: no label).
std::vector<std::string> counting_labels(RulerSubdivision subdivision, std::uint8_t num_beats);

RulerLayout layout(const MetricRulerConfig& config, float length, float size);
void two_rails(RulerLayout& l, const std::vector<RulerTickPoint>& ticks, float length, float s);
void decorations(RulerLayout& l, const MetricRulerConfig& c, float length, float s);
void brackets(RulerLayout& l, const std::vector<float>& fractions, float length, float y, float hook, float s);

bool hit(const MetricRulerConfig& config, float size, RulerPoint origin, float length, RulerPoint point);

}  // namespace shared::metric_ruler
