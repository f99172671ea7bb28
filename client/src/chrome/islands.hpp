#pragma once
// The machinery every floating island shares: the per-frame registries of drawn rectangles, the
// board's motion and the dim of chrome while the board scrolls, placement by pivot, and the border
// colour of the dividers. Plain values here; the toolkit side lives in islands_gui.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::chrome {

using theme::AppTheme;
using theme::Color32;
using theme::Rect;
using theme::Vec2;

struct NamedRect {
  std::string name;
  Rect rect;
};

// The rectangles of the current frame: every island shown so far, in drawing order, and every
// named control in recording order (duplicates kept).
using Islands = std::vector<Rect>;
using ChromeRects = std::vector<NamedRect>;
struct ChromeRegistry {
  Islands islands;
  ChromeRects rects;
  bool begun = false;  // false until the first begin_frame of the window
};

void begin_frame(ChromeRegistry& reg);
void note_rect(ChromeRegistry& reg, std::string_view name, Rect rect);
void note_island(ChromeRegistry& reg, std::string_view name, Rect rect);  // both registries
// The first rectangle recorded this frame under exactly `name`.
std::optional<Rect> rect_of(const ChromeRegistry& reg, std::string_view name);
// Whether a point lies under any island, edges included.
bool covers(const ChromeRegistry& reg, Vec2 point);

inline constexpr double kMotionHold = 0.18;     // seconds the chrome stays dim after a movement
inline constexpr double kDimTransition = 0.15;  // seconds for a full fade either way
inline constexpr float kMotionThreshold = 0.05f;

struct BoardMotion {
  std::optional<double> last_motion;
  std::optional<Vec2> last_position;
  uint8_t settle = 0;
};

// One report of the board's scroll offset. True when it counted as movement; the caller then
// asks for a repaint after kMotionHold so that the fade can end.
bool note_board_position(BoardMotion& motion, float x, float y, double now);

// The scroll dim: an animated value that moves towards 1 while the board is moving.
struct ScrollDim {
  float t = 0;                       // 0 at rest, 1 fully dimmed
  std::optional<double> last_frame;  // time of the previous set_scrolling
  std::optional<float> dim;          // absent until the first frame
  bool towards_moving = false;       // the way the last frame went
};

bool board_moving(const BoardMotion& motion, double now);
// Once per frame before the chrome; returns the dim factor (1 at rest, 0.5 while moving). As the
// toolkit's animations do, a fade starts from the frame that first sees its new way: that frame
// shows the dim as it was, so the frame that shows a page turned to draws the chrome unchanged
// (kept as it was drawn), and the fade runs in the frames after it.
float set_scrolling(ScrollDim& dim, const BoardMotion& motion, double now);
// Whether the dim has still to move the way it goes: the caller asks for the next frame.
bool dim_fading(const ScrollDim& dim);
inline float scroll_dim_or_one(const ScrollDim& dim) { return dim.dim.value_or(1.0f); }

// The nine anchor points of an island's own rectangle.
enum class Pivot : uint8_t {
  LeftTop,
  CenterTop,
  RightTop,
  LeftCenter,
  Center,
  RightCenter,
  LeftBottom,
  CenterBottom,
  RightBottom
};

inline constexpr float kEdgeMargin = 12;
inline constexpr float kNeighbourGap = 6;
inline constexpr float kIslandPadding = 4;
inline constexpr float kIslandRadius = 14;

// Border colour of the dividers and card edges.
Color32 border_color(AppTheme theme);

// The 1-point bar of a pill divider, centred in its 7-point allocation.
Rect pill_divider_bar(Rect allocation);
inline constexpr float kPillDividerWidth = 7;

// A rail divider's place, and its hairline across it: 1 point thick, from 14 points left of the
// place's centre to 14 right of it, at mid-height.
inline constexpr Vec2 kRailDividerSize{36, 7};
Rect rail_divider_line(Rect allocation);

}  // namespace client::chrome
