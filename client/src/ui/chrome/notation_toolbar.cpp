/*
 * Applies what the toolbar's row reports to state the caller owns, and works out the values needed
 * to draw the bar and its picker, without drawing anything. Arming a mark parks the current tool's
 * name in the state and disarming gives it back, so both must be handed the same state and tool.
 * apply_report is where a frame's clicks, drags and removals meet those two; it writes no settings
 * itself but returns flags for the caller to act on.
 */
#include "client/src/ui/chrome/notation_toolbar.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace client::ui::chrome {

namespace ns = shared::notation_stamp;

// With no saved tool the current one is left as it is, so a second call changes nothing.
void disarm(NotationToolbarState& s, CurrentTool& tool) {
  if (s.saved_tool) tool = *s.saved_tool == "None" ? CurrentTool{} : CurrentTool{*s.saved_tool};
  s.saved_tool.reset();
  s.armed.reset();
}

namespace {
// The saved tool is kept by name; "None" stands for no tool out.
std::string tool_token(const CurrentTool& t) { return t.value_or("None"); }
}  // namespace

bool arm(NotationToolbarState& s, CurrentTool& tool, NotationSymbol mark, bool locked) {
  if (locked) return false;
  // Kept only on the first arming. Going from one mark to another would otherwise save the stamp
  // tool itself: with Pen out, arming two marks in turn and then disarming still gives back Pen.
  if (!s.saved_tool) s.saved_tool = tool_token(tool);
  s.armed = mark;
  tool = "NotationStamp";
  return true;
}

bool arm_by_digit(NotationToolbarState& s, const NotationToolbarItems& items, CurrentTool& tool, std::size_t digit,
                  bool locked) {
  // Zero is refused before the subtraction below, which would wrap round. Digit 3 reads index 2.
  if (digit < 1 || digit > items.items.size()) return false;
  const NotationSymbol mark = items.items[digit - 1];
  // A digit does not toggle: pressing it again leaves the mark armed, while a second click in
  // apply_report disarms it.
  if (s.armed_now() && s.armed == mark) return false;
  return arm(s, tool, mark, locked);
}

NotationEffects apply_report(NotationToolbarState& s, NotationToolbarItems& items, CurrentTool& tool,
                             const NotationRowReport& r, Vec2 top_left, bool locked,
                             std::optional<std::array<float, 2>>& stored) {
  NotationEffects fx;
  // The drag is an offset from top_left. Moving changes only the live position; the stored one
  // follows when the grip stops, and only if it differs, so a drag does not ask for a save each
  // frame.
  if (r.grip_drag) s.position = std::array<float, 2>{top_left.x + r.grip_drag->x, top_left.y + r.grip_drag->y};
  if (r.grip_stopped && s.position && stored != s.position) {
    stored = s.position;
    fx.save_settings = true;
  }
  // Comes after the drag, so a double click in the same frame wins and the bar docks again.
  if (r.grip_double_clicked) {
    s.position.reset();
    if (stored) {
      stored.reset();
      fx.save_settings = true;
    }
  }
  if (r.clicked) {
    if (s.armed_now() && s.armed == r.clicked) {
      disarm(s, tool);
    } else if (arm(s, tool, *r.clicked, locked)) {
      fx.clear_selection = true;
    }
  }
  // A removal shuts out a move in the same frame, whose indices were meant for the longer list.
  // Removing the armed mark also gives the tool back.
  if (r.remove) {
    if (items.remove(*r.remove)) {
      fx.items_changed = true;
      if (s.armed_now() && s.armed == r.remove) disarm(s, tool);
    }
  } else if (r.move) {
    fx.items_changed = items.move_item(r.move->first, r.move->second);
  }
  if (fx.items_changed) fx.save_settings = true;
  if (r.add_clicked) s.picker_open = !s.picker_open;
  // Last, so that closing overrides an add click of the same frame and the picker ends up shut.
  if (r.close_clicked) {
    disarm(s, tool);
    s.shown = false;
    s.picker_open = false;
    fx.save_settings = true;
  }
  return fx;
}

Vec2 docked_position(std::optional<Rect> rail, Rect fa, std::optional<float> last_width, std::optional<Rect> settings,
                     std::optional<Rect> tip, std::optional<Rect> metronome_key, std::optional<float> last_height,
                     std::optional<Rect> page_pill) {
  Vec2 p = rail ? Vec2{rail->max.x + 8, rail->min.y} : Vec2{fa.min.x + 12, fa.min.y + 12};
  const float w = last_width.value_or(44);
  const auto overlaps = [&](const Rect& r) { return r.min.x < p.x + w && r.max.x > p.x; };
  // The least y that the raise below may reach. A pill counts here even when the bar already lies
  // under it, since raising the bar could otherwise push it into that pill.
  float highest = fa.min.y + 12;
  for (const auto& pill : {settings, tip, metronome_key}) {
    if (!pill || !overlaps(*pill)) continue;
    highest = std::max(highest, pill->max.y + 6);
    if (pill->max.y + 6 > p.y) p.y = pill->max.y + 6;
  }
  if (last_height) {
    float lowest = fa.max.y - 12;
    if (page_pill && overlaps(*page_pill)) lowest = std::min(lowest, page_pill->min.y - 6);
    // With lowest at 588 and a height of 300, a bar at 350 is raised to 288, or to highest if that
    // is further down. When the room is too short, highest wins and the bar runs past the bottom.
    if (p.y + *last_height > lowest) p.y = std::max(std::min(p.y, lowest - *last_height), highest);
  }
  return p;
}

// Cubic ease-out over 0.22 seconds: halfway, at 0.11, it is already at 0.875. Times outside the
// span give 0 or 1.
float appear_eased(double now, double appeared) {
  const double p = std::clamp((now - appeared) / 0.22, 0.0, 1.0);
  const double q = 1 - p;
  return static_cast<float>(1 - q * q * q);
}

// Without a pointer or items the dragged index comes back unchanged. The rectangles must run from
// top to bottom: with bottoms at 30, 60 and 90, a pointer at 60 gives index 2.
std::size_t drag_target(std::span<const Rect> items, std::size_t dragged, std::optional<float> y) {
  if (!y || items.empty()) return dragged;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].max.y > *y) return i;
  return items.size() - 1;
}

PickerCell picker_cell_kind(const NotationToolbarItems& items, NotationSymbol s) {
  // Asked before the count, so a mark on a full bar is still OnBar and can be taken off.
  if (items.contains(s)) return PickerCell::OnBar;
  return items.items.size() < kMaxNotationItems ? PickerCell::Addable : PickerCell::Full;
}

std::string_view picker_cell_text(PickerCell c) {
  switch (c) {
    case PickerCell::OnBar: return "On the bar. Click to take it off.";
    case PickerCell::Addable: return "Click to add it to the bar.";
    case PickerCell::Full: return "The bar is full: take one off first.";
  }
  return "";
}

std::string picker_count(const NotationToolbarItems& items) {
  return fmt::format("{} of {}", items.items.size(), kMaxNotationItems);
}

std::vector<ns::NotationGroup> picker_groups() {
  std::vector<ns::NotationGroup> out = {ns::NotationGroup::Articulations, ns::NotationGroup::Accidentals};
  // Relies on the group values running from 0 to kGroupCount - 1. The two groups already placed
  // are skipped, so none is listed twice.
  for (std::size_t i = 0; i < ns::kGroupCount; ++i) {
    const auto g = static_cast<ns::NotationGroup>(i);
    if (g != ns::NotationGroup::Articulations && g != ns::NotationGroup::Accidentals) out.push_back(g);
  }
  return out;
}

// A bottom of 700 and a top of 100 leave 520, cut to 440. The floor of 120 holds even where less
// room is left.
float picker_height_limit(float bottom, float top) { return std::clamp(bottom - top - 80, 120.0f, 440.0f); }

}  // namespace client::ui::chrome
