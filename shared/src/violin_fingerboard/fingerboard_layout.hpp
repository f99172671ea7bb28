#pragma once
// The fingerboard diagram's geometry: a 51 × 78 unit box with four strings, half-step lines, the
// position label, finger rings, brackets and string names; the cell under a pointer; placement;
// and the option row's size cycle.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace shared::violin_fingerboard {

using violin_guide::GuideLayout;

// The cell under a pointer: a finger dot's place on a string, or the gap of a half-step bracket
// between a slot and the one below it.
namespace fingerboard_cell {
struct Dot {
  std::uint8_t string = 0;  // 0..3
  std::uint8_t slot = 0;    // 0..7
  bool operator==(const Dot&) const = default;
};
struct Bracket {
  std::uint8_t string = 0;      // 0..3
  std::uint8_t lower_slot = 0;  // 0..6
  bool operator==(const Bracket&) const = default;
};
}  // namespace fingerboard_cell
using FingerboardCell = std::variant<fingerboard_cell::Dot, fingerboard_cell::Bracket>;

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
