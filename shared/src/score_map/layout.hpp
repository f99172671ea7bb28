#pragma once
// Showing a few instruments' parts: the selection and its label, the strips of the chosen
// instruments stacked at the column's width, the lines between instruments on the full score, and
// the strip to scroll to for a position of a page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/src/score_map/schema.hpp"

namespace shared::score_map::layout {

struct PartLine {
  float y = 0, left = 0, right = 0;
  friend bool operator==(const PartLine&, const PartLine&) = default;
};

// Column positions are in column widths.
struct PartBand {
  std::optional<NormRect> header;
  uint32_t page = 0;
  uint32_t system = 0;
  NormRect source;
  float y = 0;
  float height = 0;
  float header_height = 0;
  friend bool operator==(const PartBand&, const PartBand&) = default;
};

struct PartLayout {
  std::vector<PartBand> bands;
  float total_height = 0;
  float gap = 0;
  uint16_t first_part = 0;
  friend bool operator==(const PartLayout&, const PartLayout&) = default;
};

// The aspect of a page outside `aspects`, or whose aspect is not positive and finite (11 : 8.5).
inline constexpr float kDefaultAspect = 1.2941177f;

PartLayout parts_layout(const ScoreMap& map, const std::vector<uint16_t>& parts, const std::vector<float>& aspects,
                        float gap);
std::vector<PartLine> part_lines(const ScoreMap& map, uint32_t page);
std::optional<std::size_t> follow_target(const PartLayout& layout, uint32_t page, float y);
std::vector<uint16_t> toggle_part(const std::vector<uint16_t>& selected, uint16_t id,
                                  const std::vector<uint16_t>& playable);
std::string parts_label(const ScoreMap& map, const std::vector<uint16_t>& selected);

}  // namespace shared::score_map::layout
