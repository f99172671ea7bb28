// The room-share window's workshops block: each hosted workshop as a card whose groups (the
// members and the waitlist) and students can be picked for invitations. Apart from the window's
// other sections (room_share.cpp), as the cards are the larger half of its drawing code.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/src/start_page/room_share_frame.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "base/src/whole_numbers.hpp"

namespace client::start_page::share_frame {

namespace {

// Alpha is scaled along with the colour channels, which for premultiplied colours gives a fainter
// wash of the same colour instead of a darker one.
th::Color32 scaled(th::Color32 x, float k) {
  auto ch = [k](uint8_t v) { return base::nearest_byte(k, v); };
  return th::Color32{ch(x.r), ch(x.g), ch(x.b), ch(x.a)};
}

// Workshops ---------------------------------------------------------------------------------

// A value kept by the toolkit under `id` that moves linearly to 1 (on) or 0 (off) in `seconds`;
// it starts where it is going, and asks for frames while it moves.
float eased(ImGuiID id, bool on, float seconds) {
  ImGuiStorage* st = ImGui::GetStateStorage();
  const float target = on ? 1.0f : 0.0f;
  // A first call stores the target itself, so a newly shown control does not animate. The pointer
  // is used within this call only, because adding another key to the storage can move its values.
  float* v = st->GetFloatRef(id, target);
  if (*v != target) {
    // At 0.016 s a frame and 0.12 s in all, a step is about 0.133 and the move takes 8 frames. The
    // clamp lands exactly on the target, so the comparison above turns false and the repaint
    // requests stop.
    const float step = ImGui::GetIO().DeltaTime / seconds;
    *v = on ? std::min(*v + step, 1.0f) : std::max(*v - step, 0.0f);
    th::request_repaint();
  }
  return *v;
}

// How much of one group is picked; it decides the tick's mark, what a click on the tick does, and
// the line after the chips.
enum class Pick { Nobody, Partly, Everyone };

// Compares counts, not names. That works because the chips and the tick store only keys of this
// group, and set_workshops drops those that leave it. With 3 of 5 keys picked the answer is
// Partly; no entry and an empty entry both mean Nobody.
Pick workshop_pick(const RoomShareState& s, const api::HostingWorkshop& w, bool waitlist) {
  auto it = s.workshop_picks.find({w.id, waitlist});
  if (it == s.workshop_picks.end() || it->second.empty()) return Pick::Nobody;
  return it->second.size() < workshop_keys(w, waitlist).size() ? Pick::Partly : Pick::Everyone;
}

// The count is of keys, the people a tick would pick. Two of five picked reads "2 of 5 selected",
// and a group of one reads "Selected" instead of "All 1 selected".
std::string picked_label(const RoomShareState& s, const api::HostingWorkshop& w, bool waitlist) {
  const std::size_t n = workshop_keys(w, waitlist).size();
  if (n == 0) return "No participants yet";
  switch (workshop_pick(s, w, waitlist)) {
    case Pick::Nobody:
      return fmt::format("Pick students, or tick to invite all {}", n);
    case Pick::Partly:
      // `at` finds its entry here, because Partly is returned only for a group that has picks.
      return fmt::format("{} of {} selected", s.workshop_picks.at({w.id, waitlist}).size(), n);
    case Pick::Everyone:
      break;
  }
  return n == 1 ? std::string("Selected") : fmt::format("All {} selected", n);
}

// Prefers the trimmed display name and falls back to the handle, or to a dash when there is
// neither. Without a username there is no handle to tell namesakes apart, so the name stands
// alone.
std::string chip_label(const api::HostingWorkshop& w, const api::WorkshopParticipant& p) {
  std::optional<std::string> name;
  if (p.display_name && !trim(*p.display_name).empty()) name = trim(*p.display_name);
  if (!p.username) return name.value_or("\u2014");
  const std::string handle = "@" + *p.username;
  if (!name) return handle;
  // Counts the participant too, across both lists, so a unique name gives 1. Two people called Ana
  // give 2, and each chip then adds its handle, as in "Ana (@ana1)".
  int same = 0;
  for (const auto* list : {&w.participants, &w.waitlisted})
    for (const auto& q : *list)
      if (q.display_name && trim(*q.display_name) == *name) ++same;
  return same < 2 ? *name : fmt::format("{} ({})", *name, handle);
}

// The waiting list is mentioned only when someone is on it: 12 confirmed and nobody waiting gives
// just the confirmed part.
std::string group_counts(const api::HostingWorkshop& w) {
  std::string out = fmt::format("Confirmed \u00b7 {}", w.participants.size());
  if (!w.waitlisted.empty()) out += fmt::format(" \u00b7 Waiting list \u00b7 {}", w.waitlisted.size());
  return out;
}

// A click with the primary button, or Space or Enter while the control has the keyboard focus.
bool pressed() {
  // Asks about the last item submitted, so it must come right after the control. The mouse counts
  // on the press, not the release, and `false` turns key repeat off so that a held key does not
  // toggle again and again.
  return ImGui::IsItemClicked(ImGuiMouseButton_Left) ||
         (ImGui::IsItemFocused() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false) ||
                                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)));
}

// Builds the response from the last item, so no other item may be submitted between the control
// and this call.
void tooltip_here(const std::string& text) {
  theme::Response r;
  r.rect = last_rect();
  r.hovered = ImGui::IsItemHovered();
  r.id = ImGui::GetItemID();
  r.compact_tooltip(text);
}

// Also reads the last item. The ring lies `grow` outside the control, and callers pass a radius
// larger than the control's own by about that much.
void focus_ring(const theme::Rect& r, float grow, float radius) {
  if (!ImGui::IsItemFocused()) return;
  ImGui::GetWindowDrawList()->AddRect({r.min.x - grow, r.min.y - grow}, {r.max.x + grow, r.max.y + grow},
                                      th::to_toolkit(tok().accent_bright), radius, 0, 1.5f);
}

// The group's tick: a disc that fills when anyone is picked, with a dash (some) or a check (all).
bool seal(Pick pick, bool waitlist) {
  const auto& t = tok();
  ImGui::InvisibleButton("##seal", {17, 17});
  const bool hit = pressed();
  const theme::Rect r = last_rect();
  const ImVec2 c{(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The button's own id keys the animation. Only the disc fades; the dash or check follows the
  // pick at once, so unticking removes the mark while the disc is still emptying.
  const float s = eased(ImGui::GetItemID(), pick != Pick::Nobody, 0.12f);
  dl->AddCircleFilled(c, 8.5f, th::to_toolkit(th::opaque(th::lerp(t.surface, t.accent, s))));
  dl->AddCircle(c, 8.5f, th::to_toolkit(ImGui::IsItemHovered() ? t.accent_bright : t.accent), 0, 1.4f);
  const ImU32 ink = th::to_toolkit(t.on_accent);
  if (pick == Pick::Partly) dl->AddLine({c.x - 4, c.y}, {c.x + 4, c.y}, ink, 1.8f);
  if (pick == Pick::Everyone) {
    const ImVec2 pts[] = {{c.x - 3.74f, c.y + 0.34f}, {c.x - 1.02f, c.y + 3.06f}, {c.x + 4.08f, c.y - 2.72f}};
    dl->AddPolyline(pts, 3, ink, 0, 1.8f);
  }
  focus_ring(r, 2, 10.5f);
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  const bool all = pick == Pick::Everyone;
  tooltip_here(waitlist ? (all ? "Untick to invite nobody from the waiting list"
                               : "Tick to invite everyone on the waiting list")
                        : (all ? "Untick to invite nobody from this class" : "Tick to invite the whole class"));
  // The click is only reported. group_row changes the picks afterwards, so this frame's disc still
  // shows the state before the click.
  return hit;
}

// "Edit" or "Read-only": the choice made this frame, if any.
std::optional<bool> access_switch(bool edit) {
  const auto& t = tok();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  dl->AddRectFilled(at, {at.x + 112, at.y + 18}, th::to_toolkit(t.field), 9);
  dl->AddRect(at, {at.x + 112, at.y + 18}, th::to_toolkit(t.border), 9, 0, 0.8f);
  std::optional<bool> chosen;
  struct Segment {
    const char* label;
    bool value;
    float width;
    const char* help;
  };
  // The widths add up to 44 + 68 = 112, the width of the field drawn above and the room group_row
  // keeps for the switch; they have to change together.
  const Segment segments[] = {{"Edit", true, 44, "Invited students can annotate the score"},
                              {"Read-only", false, 68, "Invited students can follow along but not annotate"}};
  bool first = true;
  for (const Segment& seg : segments) {
    if (!first) ImGui::SameLine(0, 0);
    first = false;
    ImGui::PushID(fmt::format("workshop_access{}{}:{}", seg.label, std::floor(at.x), std::floor(at.y)).c_str());
    ImGui::InvisibleButton("##segment", {seg.width, 18});
    const bool hit = pressed();
    const theme::Rect r = last_rect();
    const bool selected = seg.value == edit;
    const bool hovered = ImGui::IsItemHovered();
    if (selected || hovered)
      dl->AddRectFilled({r.min.x + 1.5f, r.min.y + 1.5f}, {r.max.x - 1.5f, r.max.y - 1.5f},
                        th::to_toolkit(selected ? t.accent : t.accent_wash), 7.5f);
    th::draw_text_anchored(dl, {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, {0.5f, 0.5f}, seg.label, 10.5f,
                           selected ? t.on_accent : t.text_muted);
    focus_ring(r, 2, 9.5f);
    tooltip_here(seg.help);
    // Pressing the side already in force yields nothing, so a value returned here is a real
    // change.
    if (hit && !selected) chosen = seg.value;
    ImGui::PopID();
  }
  return chosen;
}

// One participant's chip; true when it was pressed and the participant can be invited.
bool student_chip(const std::string& label, bool picked, bool invitable, const std::optional<std::string>& username) {
  const auto& t = tok();
  // The left margin grows from 8 to 17 to hold the check, with 8 more on the right: a label 40
  // wide makes a chip of 56, or 65 when picked. group_row repeats this sum to wrap the chips, so
  // both must agree.
  const float w = text_width(label, 11) + (picked ? 17 : 8) + 8;
  ImGui::InvisibleButton("##chip", {w, 19});
  // A participant without a username still gets a focusable button with a tooltip saying why no
  // invitation can go out, but a press on it is never reported.
  const bool hit = invitable && pressed();
  const theme::Rect r = last_rect();
  const bool hovered = ImGui::IsItemHovered() && invitable;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 a{r.min.x, r.min.y}, b{r.max.x, r.max.y};
  dl->AddRectFilled(a, b, th::to_toolkit(picked ? t.accent : hovered ? t.accent_wash : t.field), 9.5f);
  dl->AddRect(a, b, th::to_toolkit(picked || hovered ? t.accent : t.border), 9.5f, 0, 0.8f);
  const float cy = (r.min.y + r.max.y) / 2;
  if (picked) {
    const ImVec2 pts[] = {{r.min.x + 6, cy}, {r.min.x + 8.5f, cy + 2.5f}, {r.min.x + 12.5f, cy - 2.5f}};
    dl->AddPolyline(pts, 3, th::to_toolkit(t.on_accent), 0, 1.5f);
  }
  th::draw_text_anchored(dl, {r.min.x + (picked ? 17 : 8), cy}, {0, 0.5f}, label, 11,
                         picked ? t.on_accent : invitable ? t.text : t.text_muted);
  focus_ring(r, 2, 11.5f);
  tooltip_here(username ? "@" + *username : std::string("No username yet, so no invitation can reach them."));
  return hit;
}

void group_row(Frame& f, const api::HostingWorkshop& w, bool waitlist) {
  auto& s = f.state;
  const auto& t = tok();
  ImGui::PushID(fmt::format("workshop_group/{}/{}", w.id, waitlist ? "waitlisted" : "confirmed").c_str());
  const WorkshopGroup group{w.id, waitlist};
  const auto keys = workshop_keys(w, waitlist);
  if (seal(workshop_pick(s, w, waitlist), waitlist)) {
    // A partly picked group goes to everyone first: 2 of 5 becomes 5, and the next click empties
    // it. A group without keys gets no entry, since an empty set would have to be cleaned up
    // again.
    if (workshop_pick(s, w, waitlist) == Pick::Everyone)
      s.workshop_picks.erase(group);
    else if (!keys.empty())
      s.workshop_picks[group] = std::set<std::string>(keys.begin(), keys.end());
  }
  ImGui::SameLine(0, 6);
  const auto& list = waitlist ? w.waitlisted : w.participants;
  f.text(fmt::format("{} \u00b7 {}", waitlist ? "Waiting list" : "Confirmed", list.size()), 11.5f, t.text);
  ImGui::SameLine();
  const float right = right_edge_local();
  // Puts the switch against the right edge if its 112 fit there: with the edge at 380 it starts at
  // 268. Otherwise it simply follows the heading.
  if (right - ImGui::GetCursorPosX() > 112) ImGui::SameLine(right - 112);
  const bool edit = s.edit_groups.count(group) > 0;
  if (auto choice = access_switch(edit)) {
    if (*choice)
      s.edit_groups.insert(group);
    else
      s.edit_groups.erase(group);
  }
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {4, 4});
  ImGui::Indent(23);
  const float wrap = right_edge_local();
  bool first = true;
  int index = 0;
  for (const auto& p : list) {
    const bool invitable = p.username.has_value();
    const std::string key = invitable ? invite_key(*p.username) : std::string();
    // Looked up afresh for each chip, because a press on an earlier one can create or erase the
    // group's entry and leave an old iterator invalid.
    auto picks = s.workshop_picks.find(group);
    const bool picked = invitable && picks != s.workshop_picks.end() && picks->second.count(key) > 0;
    const std::string label = chip_label(w, p);
    const float width = text_width(label, 11) + (picked ? 17 : 8) + 8;
    if (!first) {
      // SameLine first shows where the chip would start, and NewLine takes it back if the chip
      // would cross the edge: at 350, a chip of 56 ends at 406, past a wrap of 380, and moves
      // down.
      ImGui::SameLine();
      if (ImGui::GetCursorPosX() + width > wrap) ImGui::NewLine();
    }
    first = false;
    // The index keeps the chips' ids apart even when labels are equal, and it stays the same when
    // a pick changes the chip's width.
    ImGui::PushID(index++);
    if (student_chip(label, picked, invitable, p.username)) {
      auto& set = s.workshop_picks[group];
      // Toggles the key: erase returns 0 when it was not there, and then it is inserted. An
      // emptied set is removed so that no group without picks lingers in the map.
      if (!set.erase(key)) set.insert(key);
      if (set.empty()) s.workshop_picks.erase(group);
    }
    // Read while the chip is still the last item. The map is by key, so someone in several groups
    // leaves the place of the chip drawn last.
    if (invitable) f.layout.workshop_chips[key] = last_rect();
    f.layout.texts.push_back(label);
    ImGui::PopID();
  }
  // Worked out after the chips, so that a press in this frame is already counted.
  const std::string line = picked_label(s, w, waitlist);
  if (!first) {
    ImGui::SameLine();
    if (ImGui::GetCursorPosX() + text_width(line, 10.5f) + 4 > wrap) ImGui::NewLine();
  }
  // As high as a chip, so the summary's line matches the chips' lines; its width is the extra 4 in
  // the test above.
  ImGui::Dummy({4, 19});
  ImGui::SameLine(0, 0);
  f.text(line, 10.5f, t.text_muted);
  ImGui::Unindent(23);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

void workshop_card(Frame& f, const api::HostingWorkshop& w, float width) {
  const auto& t = tok();
  // Taken before the groups handle their clicks, so a new pick starts the tint moving in the next
  // frame.
  const bool any = workshop_pick(f.state, w, false) != Pick::Nobody || workshop_pick(f.state, w, true) != Pick::Nobody;
  const float tint = eased(ImGui::GetID(("workshop_tint/" + w.id).c_str()), any, 0.15f);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImDrawListSplitter layers;
  // The ground has to wait for the height, which depends on how the chips wrap, yet must lie under
  // them; channel 0 is kept for it.
  layers.Split(dl, 2);
  layers.SetCurrentChannel(dl, 1);
  ImGui::PushID(w.id.c_str());
  const ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::BeginGroup();
  space(7);
  ImGui::Indent(10);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {6, 5});
  // The heading: the title (cut to its place) and the badge at the right edge.
  const bool live = w.current;
  const std::string badge = live ? "LIVE NOW" : "UPCOMING";
  // The live badge has 12 before its text for the dot and 6 after; the other has 6 on both sides.
  // The text offset further down must match.
  const float b = text_width(badge, 9.5f) + (live ? 18 : 12);
  const float inner = width - 18;
  // For a card of 408, inner is 390. A live badge of 68 would leave 390 - 68 - 6 = 316, which is
  // cut to 300; the lower bound of 40 keeps some title beside a very wide badge.
  const float title_w = std::clamp(inner - b - 6, 40.0f, 300.0f);
  const std::string title = w.title.empty() ? w.code : w.title;
  f.layout.texts.push_back(title);
  const th::Family serif = theme::serif_font(15.5f).family;
  // Measured in the family and size it is drawn in; another font's widths would cut the title too
  // early or let it run into the badge.
  const std::string shown = elide_to_width(title, title_w, [&](std::string_view s) { return text_width(s, 15.5f, serif); });
  ImGui::InvisibleButton("##title", {title_w, 20});
  const theme::Rect tr = last_rect();
  th::draw_text_anchored(dl, {tr.min.x, (tr.min.y + tr.max.y) / 2}, {0, 0.5f}, shown, 15.5f, t.text_strong, serif);
  // Carries the whole title, since the one drawn may be cut. It belongs to the title's button, so
  // it comes before the badge's item.
  tooltip_here(fmt::format("{}\n{} \u00b7 {}", title, w.instrument, group_counts(w)));
  ImGui::SameLine();
  // Pushes the badge right by what the title leaves over, 390 - 300 - 68 - 6 = 16 in the case
  // above, and never back over the title.
  const float badge_x = ImGui::GetCursorPosX() + std::max(0.0f, inner - title_w - b - 6);
  ImGui::SameLine(badge_x);
  ImGui::Dummy({b, 20});
  const theme::Rect br = last_rect();
  const th::Color32 c = live ? t.success : t.accent;
  const ImVec2 b0{br.min.x, br.min.y + 2.5f}, b1{br.max.x, br.min.y + 17.5f};
  dl->AddRectFilled(b0, b1, th::to_toolkit(scaled(c, 0.12f)), 7.5f);
  dl->AddRect(b0, b1, th::to_toolkit(scaled(c, 0.45f)), 7.5f, 0, 0.8f);
  const float bcy = (b0.y + b1.y) / 2;
  if (live) dl->AddCircleFilled({b0.x + 6.5f, bcy}, 2.3f, th::to_toolkit(c));
  th::draw_text_anchored(dl, {b0.x + (live ? 12 : 6), bcy}, {0, 0.5f}, badge, 9.5f, c);
  f.layout.texts.push_back(badge);
  // The confirmed group is drawn even when empty, with its line saying so; the waiting list
  // appears only when it has people.
  group_row(f, w, false);
  if (!w.waitlisted.empty()) group_row(f, w, true);
  ImGui::PopStyleVar();
  ImGui::Unindent(10);
  space(7);
  ImGui::EndGroup();
  const ImVec2 bottom{top.x + width, ImGui::GetItemRectMax().y};
  layers.SetCurrentChannel(dl, 0);
  dl->AddRectFilled(top, bottom,
                    th::to_toolkit(th::lerp(t.surface_alt, t.accent_wash, std::clamp(0.6f * tint, 0.0f, 1.0f))), 9);
  dl->AddRect(top, bottom, th::to_toolkit(th::lerp(t.border, t.accent, tint)), 9, 0, 1 + 0.4f * tint);
  layers.Merge(dl);
  // Drawn after the merge, so this inner line and the bar at the left lie over the card's ground.
  // The line's strength runs from 0.2 without picks to 0.65 at full tint.
  dl->AddRect({top.x + 3, top.y + 3}, {bottom.x - 3, bottom.y - 3},
              th::to_toolkit(scaled(t.accent, 0.2f + 0.45f * tint)), 6.5f, 0, 0.6f);
  dl->AddRectFilled({top.x + 3, top.y + 9}, {top.x + 5, bottom.y - 9},
                    th::to_toolkit(th::lerp(t.border, t.accent, std::clamp(0.3f + 0.7f * tint, 0.0f, 1.0f))), 1);
  ImGui::PopID();
}

// The lines stop 9 short of the centre on both sides and the diamond reaches 3.5 out, which leaves
// a gap of 5.5 around it.
void ornament_rule() {
  const auto& t = tok();
  ImGui::Dummy({kFieldWidth, 12});
  const theme::Rect r = last_rect();
  const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddLine({r.min.x, cy}, {cx - 9, cy}, th::to_toolkit(t.border), 1);
  dl->AddLine({cx + 9, cy}, {r.max.x, cy}, th::to_toolkit(t.border), 1);
  dl->AddQuadFilled({cx, cy - 3.5f}, {cx + 3.5f, cy}, {cx, cy + 3.5f}, {cx - 3.5f, cy}, th::to_toolkit(t.accent));
}

}  // namespace

void workshops_block(Frame& f) {
  const auto& t = tok();
  // Shown before the check for an empty list, so a failed listing is reported even when there are
  // no cards to draw.
  if (f.state.workshops_error) f.text(*f.state.workshops_error, 12, t.danger);
  if (f.state.workshops.empty()) return;
  space(4);
  f.text("Your workshops", 11, t.text_muted);
  space(4);
  // The picks may change while the cards are drawn: the cards are drawn from a copy.
  const std::vector<api::HostingWorkshop> workshops = f.state.workshops;
  float wanted = 0;
  // Estimates the cards' height with one line of chips to a group: 91 for a card without a waiting
  // list, 137 with one. Two plain cards want 182 and get the cap of 156; whatever does not fit,
  // further lines of chips included, scrolls inside the box.
  for (const auto& w : workshops) wanted += 7 + 20 + 5 + (w.waitlisted.empty() ? 1.0f : 2.0f) * (18 + 5 + 23) + 7 + 6;
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 6);
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarRounding, 3);
  ImGui::BeginChild("##workshops_box", {kFieldWidth, std::clamp(wanted, 64.0f, 156.0f)}, false);
  for (const auto& w : workshops) {
    workshop_card(f, w, 408);
    space(6);
  }
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
  space(4);
  ornament_rule();
}

}  // namespace client::start_page::share_frame
