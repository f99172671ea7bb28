#pragma once
// Pointer input of the Passage Audition and Bar Fixer tools: the audition rectangle drawn and
// resized by its edges, clicks on it, and the bar fixer's clicks, vertical drags and note menu.
// What the operations do belongs to the audition and fixer features, reached through one
// interface; until they are here every operation answers that it is not available.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "client/src/tools/page_input.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::tools {

using NormRect4 = std::array<float, 4>;  // x0, y0, x1, y1 in page fractions

// A verdict thumb clicked on a doubtful bar of the passage (its staff, and its number among that
// staff's measures of the page): up, it sounded right; down, something is off. `at` is the
// thumb's left edge and bottom on the screen, where a card about the bar hangs from.
struct VerdictThumb {
  uint16_t page = 0;
  uint32_t staff = 0, bar = 0;
  bool up = true;
  Vec2 at{};
};

class AuditionOps {
 public:
  virtual ~AuditionOps() = default;
  virtual void select_audition(Vec2 anchor, Vec2 end, uint16_t page) = 0;
  virtual void clear_audition() = 0;
  virtual void toggle_audition_playback() = 0;
  virtual bool click_audition_note(uint16_t page, Vec2 point, float tolerance) = 0;
  virtual void bar_fixer_click(uint16_t page, Vec2 point) = 0;
  // Whether the fixer took up a note to drag up or down.
  virtual bool bar_fixer_drag_start(uint16_t page, Vec2 point) = 0;
  virtual void bar_fixer_drag_to(float v) = 0;
  // Whether a note of the bar under repair lies under the point.
  virtual bool bar_fixer_hit(uint16_t page, Vec2 point) = 0;
  // The Bar Fixer taken up on a doubtful bar of the passage (its staff, and its number among
  // that staff's measures of the page); false when it did not open.
  virtual bool open_fixer_on(uint16_t page, uint32_t staff, uint32_t bar) {
    (void)page;
    (void)staff;
    (void)bar;
    return false;
  }
  virtual void verdict_thumb(const VerdictThumb& thumb) { (void)thumb; }
  // A click inside the selection away from its notes and its badge: it marks or unmarks a doubtful
  // bar the passage plays, and otherwise plays or pauses.
  virtual void audition_click(uint16_t page, Vec2 point) {
    (void)page;
    (void)point;
    toggle_audition_playback();
  }
};
AuditionOps& audition_not_available();

// Which edges of the selection a resize drag moves.
struct EdgeMode {
  bool left = false, top = false, right = false, bottom = false;
  bool any() const { return left || top || right || bottom; }
};

struct AuditionInput {
  std::optional<std::pair<uint16_t, NormRect4>> selection;  // the audition selection
  // The selection to bring back when the Bar Fixer, opened from a Fix-it button, closes.
  std::optional<std::pair<uint16_t, NormRect4>> fixer_return;
  // The selection drag under way.
  struct Drag {
    uint16_t page = 0;
    Vec2 anchor{};
    std::optional<Vec2> end;
    EdgeMode edges;
    NormRect4 fixed{};  // the selection when a resize started
  };
  std::optional<Drag> drag;
  bool fixer_dragging = false;  // the bar fixer drags a note up or down: the pointer is the vertical arrow
  struct MenuRequest {
    uint16_t page;
    Vec2 point;
    Vec2 screen;
  };
  std::optional<MenuRequest> fixer_menu;
  // The resize pointer the page's input asks for this frame: the edges under the hovering
  // pointer, or those a resize drag moves (none: the pointer is left as it is).
  std::optional<EdgeMode> resize_pointer;
};

// The audition and fixer input of one page for one frame. `menu_allowed`: tools unlocked, nothing selected and
// no mark's menu open.
void page_audition(ToolType tool, const PageToolInput& in, bool menu_allowed, AuditionInput& state, AuditionOps& ops);

}  // namespace client::tools
