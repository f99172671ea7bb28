#pragma once
// The fingerboard diagram's geometry: a 51 × 78 unit box with four strings, half-step lines, the
// position label, finger rings, brackets and string names; the cell under a pointer; placement;
// and the option row's size cycle.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace shared::violin_fingerboard {

using violin_guide::GuideLayout;

struct FingerboardCell {
  enum class Kind { Dot, Bracket };
  Kind kind = Kind::Dot;
  std::uint8_t string = 0;
  std::uint8_t slot = 0;  // the lower slot of a bracket
  bool operator==(const FingerboardCell&) const = default;
};

// "1st Pos." ... "12th Pos." (the window clamped to 1..12).
std::string position_label(std::uint8_t window);
GuideLayout layout_at(const ViolinFingerboardData& d, float x0, float y0, float k);
GuideLayout layout(const ViolinFingerboardData& d, float W, float H);
bool hit(const ViolinFingerboardData& d, float W, float H, float px, float py, float tolerance);
std::array<float, 2> placement_pos(float px, float py, float scale, float page_w, float page_h);
std::optional<FingerboardCell> nearest_cell(float x0, float y0, float k, float px, float py);
float next_scale(float scale);
std::string scale_label(float scale);

}  // namespace shared::violin_fingerboard
