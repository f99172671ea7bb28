#pragma once

// One page's pointer input for one frame, as plain values: what the page's widget answered
// (built by one adapter over the GUI toolkit) and the page's place on screen; beside it, the
// toolkit's key state and clock the tools read. Every page handler is a function of these records
// and the document, so it runs without a window.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "client/src/tools/markup_metrics.hpp"

namespace client::tools {

struct PageResponse {
  bool hovered = false;
  bool clicked = false;       // primary click
  bool fake_clicked = false;  // the toolkit's keyboard or touch stand-in for a primary click
  bool double_clicked = false;  // the second press of a double click, on the frame it goes down
  // With `clicked`: the release of that second press, in whatever frame it comes.
  bool double_click_released = false;
  bool drag_started = false;
  bool dragged = false;
  bool drag_stopped = false;
  bool long_touched = false;
  bool secondary_clicked = false;
  bool middle_clicked = false;       // the middle button let go over the page, not dragged past the threshold
  bool primary_down = false;         // the primary button is held
  bool any_released = false;         // a pointer button went up this frame, over the page or not
  bool on_other_page = false;        // the pointer lies over another page than this one
  std::optional<Vec2> interact_pos;  // where the pointer interacts with the page (screen points)
  std::optional<Vec2> press_origin;  // where the current press began
  std::optional<Vec2> hover_pos;     // the pointer's current position
  Vec2 drag_delta{};                 // movement since the last frame while dragged
  // While dragged or held: the positions the pointer passed through since the last frame, in
  // order, before `interact_pos` (a fast stroke's corners between two frames).
  std::vector<Vec2> trail;

  bool any_click() const { return clicked || fake_clicked; }
};

struct ScreenRect {
  float x = 0;  // top-left corner
  float y = 0;
  float w = 0;
  float h = 0;
  bool contains(Vec2 p) const { return p[0] >= x && p[0] <= x + w && p[1] >= y && p[1] <= y + h; }
};

struct PageToolInput {
  PageResponse response;
  ScreenRect page_rect;
  ScreenRect visible_rect;
  float scale = 1;  // screen points per page point
  uint16_t page = 0;
  bool over_own_kind = false;  // the pointer is over a mark of the kind the current tool makes

  // A screen point as page fractions of the view frame, held to the page: a drag that runs past
  // the page's edge goes on along the edge, so no tool is handed a place off the page.
  Vec2 normalise(Vec2 screen) const {
    const float w = page_rect.w != 0 ? page_rect.w : 1, h = page_rect.h != 0 ? page_rect.h : 1;
    const float u = (screen[0] - page_rect.x) / w, v = (screen[1] - page_rect.y) / h;
    // A point that is not a number (a page of no size) stays at the page's corner.
    return {std::isfinite(u) ? std::clamp(u, 0.0f, 1.0f) : 0.0f, std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f};
  }
  // Where the current press began, else the interaction point.
  std::optional<Vec2> press_point() const {
    return response.press_origin ? response.press_origin : response.interact_pos;
  }
};

// What the page handlers read of the GUI toolkit besides the page's response, read once a frame
// by the adapter beside the one that builds the response.
struct PageGui {
  bool shift = false;  // a Shift key is held
  double now_s = 0;    // the toolkit's clock, seconds
};

}  // namespace client::tools
