#pragma once
// The machinery every floating island shares: the per-frame registries of drawn rectangles, the
// board's motion and the dim of chrome while the board scrolls, placement by pivot, and the border
// colour of the dividers. The toolkit side of the islands lives in gui.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

struct ImGuiContext;

namespace client::ui::chrome {

using theme::AppTheme;
using theme::Color32;
using theme::Rect;
using theme::Vec2;

// The toolbox strip across the top of the window: a row 26 points high inside margins of 3 points
// above and below, so the panel is 32 points in all; the board and its islands start below it
// (nothing in full screen). The row cannot be given fewer points than its own 26: its 22-point
// controls, centred on the row, would stand over the panel's lower edge and be cut.
inline constexpr float kStripRowHeight = 26, kStripMarginY = 3;
inline constexpr float kStripHeight = kStripRowHeight + 2 * kStripMarginY;

struct NamedRect {
  std::string name;
  Rect rect;
};

// The state of the islands lives in the toolkit's temporary memory of the GUI context, each value
// under a fixed id of its own: it survives from frame to frame, is never saved and ends with the
// window. The rectangles describe the current frame: every island shown so far, in drawing order,
// and every named control in recording order (duplicates kept).
using Islands = std::vector<Rect>;
using ChromeRects = std::vector<NamedRect>;
// The fixed ids of the two lists in that memory.
inline constexpr uint32_t kIslandsId = 0x15a1d001;
inline constexpr uint32_t kChromeRectsId = 0x15a1d002;

void begin_frame(ImGuiContext* ctx);
void note_rect(ImGuiContext* ctx, std::string_view name, Rect rect);
void note_island(ImGuiContext* ctx, std::string_view name, Rect rect);  // both lists
// The first rectangle recorded this frame under exactly `name` (none before the first frame).
std::optional<Rect> rect_of(ImGuiContext* ctx, std::string_view name);
// Whether a point lies under any island shown this frame, edges included.
bool covers(ImGuiContext* ctx, Vec2 point);

inline constexpr double kMotionHold = 0.18;     // seconds the chrome stays dim after a movement
inline constexpr double kDimTransition = 0.15;  // seconds for a full fade either way
inline constexpr float kMotionThreshold = 0.05f;

struct BoardMotion {
  std::optional<double> last_motion;  // on the input clock
  std::optional<Vec2> last_position;
  uint8_t settle = 0;
};

// The board's report of its scroll offset, once per frame. A report that counts as movement
// stamps the input time and asks for a repaint after kMotionHold so that the fade can end; true
// then.
bool note_board_position(ImGuiContext* ctx, float x, float y);
// The board shifted its own offset to make up for a change of the chrome above it: the next two
// reports do not count.
void settle_board_motion(ImGuiContext* ctx);
BoardMotion board_motion(ImGuiContext* ctx);
// Seconds left of the hold after the last counted movement; none once the board rests.
std::optional<double> motion_hold_left(ImGuiContext* ctx);
// Once per frame before the chrome: the dim factor from the toolkit's boolean animation towards
// moving (1 at rest, 0.5 while the board moves).
void set_scrolling(ImGuiContext* ctx);
// The dim factor of this frame; none before the first set_scrolling (callers use 1).
std::optional<float> scroll_dim(ImGuiContext* ctx);
inline float scroll_dim_or_one(ImGuiContext* ctx) { return scroll_dim(ctx).value_or(1.0f); }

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

}  // namespace client::ui::chrome
