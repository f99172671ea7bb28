#pragma once
// Reading the layout of an engraved score from the lines, boxes and text of its pages: staves,
// systems, the staff groups of one instrument each and their bands, the markings above a system,
// and the matching of instruments across the whole score.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "score_reader/src/primitives.hpp"
#include "shared/src/score_map/schema.hpp"

namespace shared::score_map::detect {

// Line segments as the page interpretation gives them.
using score_reader::primitives::HLine;
using score_reader::primitives::VLine;
struct TextRun {
  std::string text;
  NormRect rect;
  float size = 0;  // in the units of vertical distances
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// One page's drawing, page-normalised; `page_size` is in points.
struct PagePrimitives {
  std::vector<HLine> hlines;
  std::vector<VLine> vlines;
  std::vector<NormRect> brace_boxes;
  std::vector<NormRect> frame_boxes;
  std::vector<TextRun> texts;
  // Boxes of the page's other marks (note heads, signs, beams, slurs, hairpins), so that the cut
  // between two bands can be laid where it crosses the least ink.
  std::vector<NormRect> marks;
  std::pair<float, float> page_size{0.0f, 0.0f};
};

struct Staff {
  float top = 0, bottom = 0, left = 0, right = 0, spacing = 0;
  uint8_t lines = 5;
  friend bool operator==(const Staff&, const Staff&) = default;
};

struct DetectedGroup {
  std::optional<std::string> name;
  std::size_t first = 0, end = 0;
  friend bool operator==(const DetectedGroup&, const DetectedGroup&) = default;
};

struct DetectedSystem {
  std::vector<Staff> staves;
  std::vector<DetectedGroup> groups;
  std::vector<std::pair<float, float>> bands;
  std::vector<Marking> markings;
  NormRect bounds;
  std::optional<NormRect> header;
};

PagePrimitives on_page(const PagePrimitives& page);
std::vector<HLine> merge_lines(const std::vector<HLine>& lines, std::pair<float, float> page_size);
std::vector<Staff> find_staves(const PagePrimitives& page);
// The element at count / 2 after sorting (the upper middle for an even count).
std::optional<float> median(std::vector<float> values);

std::vector<std::vector<Staff>> find_systems(const PagePrimitives& page, const std::vector<Staff>& staves);
std::vector<DetectedSystem> detect_page(const PagePrimitives& page);

std::optional<MarkingKind> classify_marking(std::string_view text, bool boxed, float size, float body_size);
// Whether the tempo expression matches anywhere in the text.
bool tempo_matches(std::string_view text);

uint16_t new_instrument(std::vector<Instrument>& instruments, const std::optional<std::string>& name,
                        std::size_t staves);
ScoreMap build_map(uint32_t page_count, const std::vector<std::pair<uint32_t, std::vector<DetectedSystem>>>& pages);

}  // namespace shared::score_map::detect
