/*
 * Turns one page's pointer input into bar fixer calls, a note menu request and the passage
 * selection, with `AuditionInput` carrying the state from frame to frame. The fixer and menu steps
 * run first, and only the passage tool goes on to hovering, dragging and clicking. A drag
 * remembers the page it began on, because the selection and the drag are shared by the pages.
 * Points are turned into page fractions for storage, while reach and buttons are measured on
 * screen.
 */
#include "client/src/tools/audition_input.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/tools/verdict_rows.hpp"

namespace client::tools {

namespace {

// Lets callers hold a valid AuditionOps where there is no audition: commands do nothing and the
// hit tests answer false.
class NotAvailable final : public AuditionOps {
 public:
  void select_audition(Vec2, Vec2, uint16_t) override {}
  void clear_audition() override {}
  void toggle_audition_playback() override {}
  bool click_audition_note(uint16_t, Vec2, float) override { return false; }
  void bar_fixer_click(uint16_t, Vec2) override {}
  bool bar_fixer_drag_start(uint16_t, Vec2) override { return false; }
  void bar_fixer_drag_to(float) override {}
  bool bar_fixer_hit(uint16_t, Vec2) override { return false; }
};

constexpr float kReach = 8.0f;

// The edges within reach of a screen point; of two opposite edges the nearer counts.
EdgeMode edges_near(const NormRect4& r, const PageToolInput& in, Vec2 p) {
  // The rectangle holds page fractions: with the page at x 100 and 600 wide, a left value of 0.25
  // lies at 250, so a pointer at 243 is in reach. Near a corner two edges are set, and at equal
  // distance left and top win.
  const float L = in.page_rect.x + in.page_rect.w * r[0], R = in.page_rect.x + in.page_rect.w * r[2];
  const float T = in.page_rect.y + in.page_rect.h * r[1], B = in.page_rect.y + in.page_rect.h * r[3];
  EdgeMode m;
  const bool in_y = p[1] >= T - kReach && p[1] <= B + kReach, in_x = p[0] >= L - kReach && p[0] <= R + kReach;
  const float dl = std::fabs(p[0] - L), dr = std::fabs(p[0] - R), dt = std::fabs(p[1] - T), db = std::fabs(p[1] - B);
  if (in_y && std::min(dl, dr) <= kReach) (dl <= dr ? m.left : m.right) = true;
  if (in_x && std::min(dt, db) <= kReach) (dt <= db ? m.top : m.bottom) = true;
  return m;
}

}  // namespace

AuditionOps& audition_not_available() {
  static NotAvailable none;
  return none;
}

// Call it with the same `s` from frame to frame, since a drag starts, moves and stops in different
// calls.
void page_audition(ToolType tool, const PageToolInput& in, bool menu_allowed, AuditionInput& s, AuditionOps& ops) {
  const auto& r = in.response;
  const auto press = in.press_point();
  // The bar fixer.
  if (tool == ToolType::BarFixer) {
    if (r.any_click() && press) ops.bar_fixer_click(in.page, in.normalise(*press));
    if (r.drag_started && press) s.fixer_dragging = ops.bar_fixer_drag_start(in.page, in.normalise(*press));
    // Only the vertical fraction is passed on.
    if (r.dragged && r.interact_pos) ops.bar_fixer_drag_to(in.normalise(*r.interact_pos)[1]);
    if (r.drag_stopped)
      s.fixer_dragging = false;
    else if (s.fixer_dragging)
      s.resize_pointer = EdgeMode{.top = true};
  }
  // The fixer's note menu.
  if ((r.long_touched || r.secondary_clicked) && press && menu_allowed && tool != ToolType::ZorvStamp &&
      tool != ToolType::LhStamp && tool != ToolType::StringStamp) {
    const Vec2 uv = in.normalise(*press);
    if (ops.bar_fixer_hit(in.page, uv)) s.fixer_menu = AuditionInput::MenuRequest{in.page, uv, *press};
  }
  if (tool != ToolType::PassageAudition) return;
  // The audition selection.
  const bool on_page = s.selection && s.selection->first == in.page;
  // Hovering near its edges shows the pointer that resizes it.
  if (!s.drag && on_page && r.hovered && r.hover_pos) {
    const EdgeMode m = edges_near(s.selection->second, in, *r.hover_pos);
    if (m.any()) s.resize_pointer = m;
  }
  if (r.drag_started && press) {
    AuditionInput::Drag d;
    d.page = in.page;
    // `on_page` guards the access to the selection, which may be empty or on another page.
    const EdgeMode m = on_page ? edges_near(s.selection->second, in, *press) : EdgeMode{};
    if (m.any()) {
      const auto& q = s.selection->second;
      d.edges = m;
      d.fixed = q;
      // The anchor is the corner that stays and `end` the one that moves. For {0.2, 0.3, 0.6, 0.5}
      // held by its left edge, the anchor is (0.6, 0.3) and the end (0.2, 0.5).
      d.anchor = {m.left ? q[2] : q[0], m.top ? q[3] : q[1]};
      d.end = Vec2{m.left ? q[0] : q[2], m.top ? q[1] : q[3]};
    } else {
      d.anchor = in.normalise(*press);
    }
    s.drag = d;
  }
  if (r.dragged && s.drag && s.drag->page == in.page && r.interact_pos) {
    Vec2 e = in.normalise(*r.interact_pos);
    const auto& d = *s.drag;
    if (d.edges.any()) {
      const Vec2 old = *d.end;
      // An axis without a held edge keeps its old value. In the example above, a pointer at (0.1,
      // 0.4) gives the end (0.1, 0.5), so only the left edge moves.
      if (!d.edges.left && !d.edges.right) e[0] = old[0];
      if (!d.edges.top && !d.edges.bottom) e[1] = old[1];
      s.resize_pointer = d.edges;
    }
    s.drag->end = e;
  }
  if (r.drag_stopped && s.drag) {
    // Copied before the reset because the values are still needed. A drag without an end point, or
    // from another page, is dropped and selects nothing.
    const auto d = *s.drag;
    s.drag.reset();
    if (d.end && d.page == in.page) {
      ops.select_audition(d.anchor, *d.end, d.page);
      // Sorting the corners keeps the stored rectangle upright when the pointer crosses the
      // anchor; `select_audition` gets the two points unsorted.
      s.selection =
          std::pair{d.page, NormRect4{std::min(d.anchor[0], (*d.end)[0]), std::min(d.anchor[1], (*d.end)[1]),
                                      std::max(d.anchor[0], (*d.end)[0]), std::max(d.anchor[1], (*d.end)[1])}};
    }
  }
  if (r.any_click() && press) {
    // A Fix-it button above the selection takes the Bar Fixer to its bar; a verdict thumb takes
    // the click, whatever lies under it.
    const Vec2 p = *press;
    // A problem bar's button under the point takes the click, whether or not its fixer opens.
    // The buttons are those the last paint left in the toolkit's memory; what the operation
    // does may empty that memory, so the button is copied first.
    if (const audition_verdict::ShownFix* shown = audition_verdict::fix_at(nullptr, in.page, p)) {
      const audition_verdict::ShownFix fix = *shown;
      // The selection is remembered for the return only if the fixer opened.
      if (ops.open_fixer_on(in.page, fix.staff, fix.bar)) s.fixer_return = s.selection;
      return;
    }
    if (const audition_verdict::ShownThumb* shown = audition_verdict::thumb_at(nullptr, in.page, p)) {
      const audition_verdict::ShownThumb t = *shown;
      ops.verdict_thumb({in.page, t.staff, t.bar, t.verdict == audition_verdict::Verdict::Up, {t.rect.x0, t.rect.y1}});
      return;
    }
    if (!on_page) {
      ops.clear_audition();
      s.selection.reset();
      return;
    }
    const auto& q = s.selection->second;
    const float R = in.page_rect.x + in.page_rect.w * q[2], T = in.page_rect.y + in.page_rect.h * q[1];
    // The play button is a 22-point square, flush with the selection's right edge and 4 points
    // above it: for R 500 and T 200 it spans 478 to 500 by 174 to 196. It lies outside the
    // selection, so it must be tested before the outside click that clears.
    if (p[0] >= R - 22 && p[0] <= R && p[1] >= T - 4 - 22 && p[1] <= T - 4) {
      ops.toggle_audition_playback();
      return;
    }
    const Vec2 uv = in.normalise(p);
    // The reach of 9 screen points becomes a fraction of the page width, 0.015 at 600 points; the
    // lower bound of 1 avoids dividing by zero. Notes come before the bounds test, so one just
    // outside the selection can still take the click.
    if (ops.click_audition_note(in.page, uv, 9.0f / std::max(in.page_rect.w, 1.0f))) return;
    if (uv[0] < q[0] || uv[0] > q[2] || uv[1] < q[1] || uv[1] > q[3]) {
      ops.clear_audition();
      s.selection.reset();
    } else {
      ops.audition_click(in.page, uv);
    }
  }
}

}  // namespace client::tools
