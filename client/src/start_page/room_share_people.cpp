// The room-share window's list of the people in the room, each with the buttons that act on them.
#include <algorithm>
#include <string>
#include <vector>

#include "client/src/start_page/room_share_frame.hpp"
#include "imgui.h"

namespace client::start_page::share_frame {

namespace sa = rooms::share::action;

// Sets the buttons on the current line so that the last one ends at right_local. The vector is
// walked from its back, so its first entry stands rightmost. With labels 30 and 40 wide, padding 2
// and spacing 8, the total is 34 + 44 + 8 = 86, and a right_local of 300 starts the group at 214.
// The empty case must leave first, because size() - 1 would wrap around.
void right_buttons(Frame& f, const std::vector<RightButton>& buttons, float size, th::Vec2 padding, float spacing,
                   float right_local) {
  if (buttons.empty()) return;
  float total = 0;
  for (const auto& b : buttons) total += text_width(b.label, size) + 2 * padding.x;
  total += spacing * static_cast<float>(buttons.size() - 1);
  ImGui::SameLine();
  const float start = ImGui::GetCursorPosX();
  // When the name and tags leave too little room, the buttons start right after them and run past
  // right_local instead of covering them.
  float x = std::max(right_local - total, start);
  // The buttons need the line to reach as far past them as their right end stands from the line's.
  AgainstRightEnd keep;
  keep.needs(start + total + (right_edge_local() - right_local));
  // on_click runs inside this loop, which is why person_row's handlers may capture its locals by
  // reference.
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    ImGui::SameLine(x);
    if (f.text_button(it->label, size, it->colour, *it->where, padding)) it->on_click();
    x += text_width(it->label, size) + 2 * padding.x + spacing;
  }
}

namespace {

// One person in the room: the dot, the name, their tags, and the buttons from the right edge.
void person_row(Frame& f, const std::string& name, float right_local) {
  const auto& t = tok();
  const auto& v = f.view;
  ImGui::PushID(name.c_str());
  // The buttons receive pointers into this row, so it has to outlive right_buttons and is copied
  // into the layout only after they are drawn.
  RoomShareLayout::Row row{name, {}, {}, {}, {}, {}};
  const bool you = is_local_user(name, v.local_name, v.user_name);
  const bool presenting = v.presenter && *v.presenter == name;
  const float y0 = ImGui::GetCursorPosY();
  ImGui::Dummy({8, 22});
  const theme::Rect dot = last_rect();
  ImGui::GetWindowDrawList()->AddCircleFilled({(dot.min.x + dot.max.x) / 2, (dot.min.y + dot.max.y) / 2}, 3,
                                              th::to_toolkit(t.success));
  // Centres a text in the 22-high line. SameLine puts the cursor back at the line's own height, so
  // y is set after it; a text 14 high starts 4 below y0.
  auto centred = [&](const std::string& s, float size, th::Color32 c) {
    ImGui::SameLine(0, 4);
    ImGui::SetCursorPosY(y0 + (22 - th::measure_text(s, size).y) / 2);
    f.text(s, size, c);
  };
  centred(name, 13, presenting ? t.accent : t.text_strong);
  if (you) centred("(You)", 11, t.text_muted);
  if (presenting) centred("\U0001F451 Presenter", 11, t.accent);
  // The well's inner margin right of the row.
  reach(item_right_local() + 12);
  std::vector<RightButton> buttons;
  if (you) {
    if (presenting)
      buttons.push_back({"Stop Presenting", t.accent, &row.stop, [&] { f.action = sa::StopPresenting{}; }});
  } else {
    // Both sides are compared by invite_key, not as spelled, while the action carries the name as
    // the list gives it.
    const bool blocked = std::any_of(v.blocked.begin(), v.blocked.end(),
                                     [&](const std::string& b) { return invite_key(b) == invite_key(name); });
    if (blocked)
      buttons.push_back({"Unblock", t.text_muted, &row.block, [&] { f.action = sa::Unblock{name}; }});
    else
      buttons.push_back({"Block", t.danger, &row.block, [&] { f.action = sa::Block{name}; }});
    buttons.push_back({"Report", t.text_muted, &row.report, [&] { f.action = sa::ReportUser{name}; }});
    if (!presenting && v.is_owner)
      buttons.push_back(
          {"Set Presenter", t.text_muted, &row.set_presenter, [&] { f.action = sa::SetPresenter{name}; }});
    if (presenting)
      buttons.push_back({v.following ? "\U0001F441 Following" : "\U0001F441 Follow",
                         v.following ? t.success : t.text_muted, &row.follow, [&] { f.action = sa::ToggleFollow{}; }});
  }
  ImGui::SetCursorPosY(y0);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 4});
  if (!buttons.empty()) {
    ImGui::SameLine();
    // The 4 is the padding of 2 above and below the label: a text 14 high makes a button of 18,
    // starting 2 below y0.
    ImGui::SetCursorPosY(y0 + (22 - (th::measure_text("Ag", 12).y + 4)) / 2);
    right_buttons(f, buttons, 12, {2, 2}, 8, right_local);
  }
  ImGui::PopStyleVar();
  // Fixes the row's height at 22 whatever was drawn in it; the empty item makes the toolkit count
  // the moved cursor.
  ImGui::SetCursorPosY(y0 + 22);
  ImGui::Dummy({0, 0});
  f.layout.rows.push_back(row);
  ImGui::PopID();
}

}  // namespace

// The people in the room, in a well.
void people_frame(Frame& f, const std::vector<std::string>& names) {
  const auto& t = tok();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The well's height is known only after the rows are laid out. They go into channel 1, the
  // background then goes into channel 0, and Merge puts it beneath them.
  ImDrawListSplitter layers;
  layers.Split(dl, 2);
  layers.SetCurrentChannel(dl, 1);
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  const float right_local = ImGui::GetCursorPosX() + width - 12;
  ImGui::BeginGroup();
  space(8);
  ImGui::Indent(12);
  bool first = true;
  for (const auto& name : names) {
    if (!first) space(4);
    first = false;
    person_row(f, name, right_local);
  }
  ImGui::Unindent(12);
  space(8);
  ImGui::EndGroup();
  const ImVec2 bottom{top.x + width, ImGui::GetItemRectMax().y};
  layers.SetCurrentChannel(dl, 0);
  dl->AddRectFilled(top, bottom, th::to_toolkit(t.field), 12);
  dl->AddRect(top, bottom, th::to_toolkit(t.border), 12, 0, 1);
  layers.Merge(dl);
}

}  // namespace client::start_page::share_frame
