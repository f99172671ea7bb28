/*
 * Turns one page's pointer input into edits of the staff bars, in a fixed order: a drag's start,
 * then its progress and release, then a click. The drag under way and its preview live in the
 * context's staff state, so later calls carry on what an earlier one began. Placing, focusing and
 * writing go through small wrappers that prefer the operation bound in the context. Hit tests work
 * on page fractions, placing on page units with the zoom divided out.
 */
#include "client/src/tools/staff_frame.hpp"

#include <algorithm>

namespace client::tools::staff {

namespace {

// Pins a pointer that has left the page to its edge: a fraction of 1.2 becomes 1.0.
tools::Vec2 clamp01(tools::Vec2 p) { return {std::clamp(p[0], 0.0f, 1.0f), std::clamp(p[1], 0.0f, 1.0f)}; }

// Placing, focusing and writing a bar and the drag's result, through the application's own
// operations where the context binds them.
void place(StaffContext& c, std::uint16_t page, std::optional<sb::Vec2> drag_end, float x, float y, float W, float H) {
  if (c.place)
    (void)c.place(page, drag_end, x, y, W, H);
  else
    (void)place_staff(c, page, drag_end, x, y, W, H);
}
void focus(StaffContext& c, std::string_view id) {
  if (c.focus)
    c.focus(id);
  else
    focus_staff(c, id);
}
void write(StaffContext& c, const sb::StaffBarData& bar) {
  if (c.write)
    c.write(bar);
  else
    write_staff(c, bar);
}
std::optional<sb::StaffBarData> drag_result(const StaffContext& c, float nx, float ny, float w, float h, float s) {
  return c.drag_result ? c.drag_result(nx, ny, w, h, s) : staff_drag_result(c, nx, ny, w, h, s);
}

}  // namespace

bool staff_frame(StaffContext& c, const tools::PageToolInput& in) {
  const auto& r = in.response;
  const float s = std::max(in.scale, 0.01f);
  const float w = in.page_rect.w, h = in.page_rect.h;
  // Page size without the zoom: 600 wide at scale 1.5 gives 400. The floor on the scale keeps the
  // division away from zero.
  const float W = w / s, H = h / s;
  auto& st = c.staff;
  bool changed = false;

  if (r.drag_started) {
    const auto at = in.press_point();
    if (at && in.visible_rect.contains(*at)) {
      st.drag.reset();
      st.preview.reset();
      const auto n = clamp01(in.normalise(*at));
      std::optional<std::pair<std::string, sb::StaffPart>> hit;
      {
        auto txn = c.doc.transact();
        hit = staff_at(*txn, in.page, st.focused, n[0], n[1], w, h, s);
      }
      const sb::Vec2 grab{n[0] * W, n[1] * H};
      if (!hit) {
        // A drag without a bar draws a new one; the release below tells the two cases apart by
        // that.
        st.drag = StaffDrag{std::nullopt, std::nullopt, StaffDragKind::Move, grab, in.page};
      } else if (static_cast<int>(hit->second.kind) < static_cast<int>(sb::StaffPartKind::Play)) {
        // Reached only for parts declared before Play, so the order of StaffPartKind matters here.
        auto bar = stored_staff(c, hit->first);
        // Someone else's bar is dragged only when the user may move it.
        if (bar && c.allowed(*bar)) {
          focus(c, hit->first);
          const sb::StaffPartKind part = hit->second.kind;
          const StaffDragKind kind = part == sb::StaffPartKind::Length  ? StaffDragKind::Length
                                     : part == sb::StaffPartKind::Scale ? StaffDragKind::Size
                                                                        : StaffDragKind::Move;
          st.drag = StaffDrag{hit->first, std::move(bar), kind, grab, in.page};
        }
      }
    }
  }

  const auto pointer = r.interact_pos ? r.interact_pos : r.hover_pos;
  // The staff state is shared between pages, so only the page where the drag began may advance it.
  if (st.drag && st.drag->page == in.page && pointer) {
    const auto n = clamp01(in.normalise(*pointer));
    st.preview = drag_result(c, n[0], n[1], w, h, s);
    if (r.drag_stopped) {
      // Taken out first, so the shared state is already clear when placing or writing runs.
      const auto drag = std::move(*st.drag);
      const auto result = std::move(st.preview);
      st.drag.reset();
      st.preview.reset();
      if (!drag.bar) {
        place(c, in.page, sb::Vec2{n[0] * W, n[1] * H}, drag.grab[0], drag.grab[1], W, H);
        changed = true;
      } else if (result && !(*result == *drag.bar)) {
        // A bar dragged back to where it started equals the copy taken at the press and is not
        // written.
        write(c, *result);
        changed = true;
      }
    }
  }

  if (r.any_click() && r.interact_pos && in.visible_rect.contains(*r.interact_pos)) {
    const auto n = clamp01(in.normalise(*r.interact_pos));
    std::optional<std::pair<std::string, sb::StaffPart>> hit;
    {
      auto txn = c.doc.transact();
      hit = staff_at(*txn, in.page, st.focused, n[0], n[1], w, h, s);
    }
    if (!hit) {
      place(c, in.page, std::nullopt, n[0] * W, n[1] * H, W, H);
      return true;
    }
    focus(c, hit->first);
    const auto bar = stored_staff(c, hit->first);
    // Distance from the bar's left edge: a click at 0.5 on a bar at 0.2, with W 400, gives 200 -
    // 80 = 120.
    const float local_x = bar ? n[0] * W - bar->pos[0] * W : 0.0f;
    // The call stands left of the || so that it runs even when a drag has already set changed.
    changed = staff_part_click(c, hit->first, hit->second, local_x) || changed;
  }
  return changed;
}

}  // namespace client::tools::staff
