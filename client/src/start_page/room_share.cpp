#include "client/src/start_page/room_share.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <fmt/format.h>

#include "client/src/bidi/bidi.hpp"
#include "client/src/start_page/room_share_heading.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/ui/widgets/controls.hpp"
#include "imgui.h"
#include "imgui_internal.h"

namespace client::start_page {
namespace {

namespace sa = rooms::share::action;
namespace th = ::client::theme;

constexpr float kFieldWidth = 420;

theme::Rect last_rect() {
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

void append_new(std::vector<std::string>& list, const std::string& name) {
  if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

const th::Tokens& tok() { return th::tokens_for(th::active_theme()); }

void space(float h) { ImGui::Dummy({0, h}); }

float text_width(std::string_view s, float size, th::Family family = th::Family::Proportional) {
  return th::measure_text(s, size, family).x;
}

// How far the current line can reach, in the window's local coordinates.
float right_edge_local() { return ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x; }

th::Color32 scaled(th::Color32 x, float k) {
  auto ch = [k](uint8_t v) { return static_cast<uint8_t>(std::min(255.0f, std::round(v * k))); };
  return th::Color32{ch(x.r), ch(x.g), ch(x.b), ch(x.a)};
}

struct Frame {
  const RoomShareView& view;
  RoomShareState& state;
  QrTextures* qr;
  RoomShareLayout& layout;
  std::optional<ShareAction> action;

  th::Response text(const std::string& s, float size, th::Color32 colour, th::Family family = th::Family::Proportional) {
    layout.texts.push_back(s);
    return th::label(th::StyledText{s, size, colour, family});
  }
  void eyebrow(const std::string& s) {
    layout.texts.push_back(s);
    th::eyebrow(s);
  }
  // A text button without a frame.
  bool text_button(const std::string& label, float size, th::Color32 colour, theme::Rect& where,
                   th::Vec2 padding = {2, 2}) {
    th::ButtonSpec b{th::StyledText{label, size, colour}, th::kTransparent, th::kTransparent, 0, 0};
    b.padding = padding;
    th::Response r = th::add(b);
    where = r.rect;
    layout.texts.push_back(label);
    return r.clicked;
  }
  bool compact(const std::string& label, theme::Rect& where, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    th::Response r = th::secondary_compact(label);
    ImGui::EndDisabled();
    where = r.rect;
    layout.texts.push_back(label);
    return r.clicked && enabled;
  }
  th::Response field(const char* id, const std::string& hint, std::string& value, theme::Rect& where) {
    const float width = std::min(kFieldWidth, std::max(ImGui::GetContentRegionAvail().x, 120.0f));
    th::Response r = th::sized_field(id, value, hint, 13, th::Family::Proportional, th::style_fields, width, 32, 12);
    where = r.rect;
    return r;
  }
  void qr_code(const std::string& text, float size, std::optional<theme::Rect>& where) {
    if (!qr) return;
    auto tex = qr->use(text);
    if (!tex) return;
    // The code fitted to its square with rounded corners.
    ImGui::Dummy({size, size});
    where = last_rect();
    ImGui::GetWindowDrawList()->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*tex)),
                                                {where->min.x, where->min.y}, {where->max.x, where->max.y}, {0, 0},
                                                {1, 1}, IM_COL32_WHITE, 6);
  }
};

// Text buttons placed from the right edge of the line, the first one rightmost.
struct RightButton {
  std::string label;
  th::Color32 colour;
  theme::Rect* where;
  std::function<void()> on_click;
};
void right_buttons(Frame& f, const std::vector<RightButton>& buttons, float size, th::Vec2 padding, float spacing,
                   float right_local) {
  if (buttons.empty()) return;
  float total = 0;
  for (const auto& b : buttons) total += text_width(b.label, size) + 2 * padding.x;
  total += spacing * static_cast<float>(buttons.size() - 1);
  ImGui::SameLine();
  float x = std::max(right_local - total, ImGui::GetCursorPosX());
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    ImGui::SameLine(x);
    if (f.text_button(it->label, size, it->colour, *it->where, padding)) it->on_click();
    x += text_width(it->label, size) + 2 * padding.x + spacing;
  }
}

// Workshops ---------------------------------------------------------------------------------

// A value kept by the toolkit under `id` that moves linearly to 1 (on) or 0 (off) in `seconds`;
// it starts where it is going, and asks for frames while it moves.
float eased(ImGuiID id, bool on, float seconds) {
  ImGuiStorage* st = ImGui::GetStateStorage();
  const float target = on ? 1.0f : 0.0f;
  float* v = st->GetFloatRef(id, target);
  if (*v != target) {
    const float step = ImGui::GetIO().DeltaTime / seconds;
    *v = on ? std::min(*v + step, 1.0f) : std::max(*v - step, 0.0f);
    th::request_repaint();
  }
  return *v;
}

enum class Pick { Nobody, Partly, Everyone };

Pick workshop_pick(const RoomShareState& s, const api::HostingWorkshop& w, bool waitlist) {
  auto it = s.workshop_picks.find({w.id, waitlist});
  if (it == s.workshop_picks.end() || it->second.empty()) return Pick::Nobody;
  return it->second.size() < workshop_keys(w, waitlist).size() ? Pick::Partly : Pick::Everyone;
}

std::string picked_label(const RoomShareState& s, const api::HostingWorkshop& w, bool waitlist) {
  const std::size_t n = workshop_keys(w, waitlist).size();
  if (n == 0) return "No participants yet";
  switch (workshop_pick(s, w, waitlist)) {
    case Pick::Nobody:
      return fmt::format("Pick students, or tick to invite all {}", n);
    case Pick::Partly:
      return fmt::format("{} of {} selected", s.workshop_picks.at({w.id, waitlist}).size(), n);
    case Pick::Everyone:
      break;
  }
  return n == 1 ? std::string("Selected") : fmt::format("All {} selected", n);
}

std::string chip_label(const api::HostingWorkshop& w, const api::WorkshopParticipant& p) {
  std::optional<std::string> name;
  if (p.display_name && !trim(*p.display_name).empty()) name = trim(*p.display_name);
  if (!p.username) return name.value_or("\u2014");
  const std::string handle = "@" + *p.username;
  if (!name) return handle;
  int same = 0;
  for (const auto* list : {&w.participants, &w.waitlisted})
    for (const auto& q : *list)
      if (q.display_name && trim(*q.display_name) == *name) ++same;
  return same < 2 ? *name : fmt::format("{} ({})", *name, handle);
}

std::string group_counts(const api::HostingWorkshop& w) {
  std::string out = fmt::format("Confirmed \u00b7 {}", w.participants.size());
  if (!w.waitlisted.empty()) out += fmt::format(" \u00b7 Waiting list \u00b7 {}", w.waitlisted.size());
  return out;
}

// A click with the primary button, or Space or Enter while the control has the keyboard focus.
bool pressed() {
  return ImGui::IsItemClicked(ImGuiMouseButton_Left) ||
         (ImGui::IsItemFocused() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false) ||
                                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)));
}

void tooltip_here(const std::string& text) {
  th::Response r;
  r.rect = last_rect();
  r.hovered = ImGui::IsItemHovered();
  r.id = ImGui::GetItemID();
  r.compact_tooltip(text);
}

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
    if (hit && !selected) chosen = seg.value;
    ImGui::PopID();
  }
  return chosen;
}

// One participant's chip; true when it was pressed and the participant can be invited.
bool student_chip(const std::string& label, bool picked, bool invitable, const std::optional<std::string>& username) {
  const auto& t = tok();
  const float w = text_width(label, 11) + (picked ? 17 : 8) + 8;
  ImGui::InvisibleButton("##chip", {w, 19});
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
    auto picks = s.workshop_picks.find(group);
    const bool picked = invitable && picks != s.workshop_picks.end() && picks->second.count(key) > 0;
    const std::string label = chip_label(w, p);
    const float width = text_width(label, 11) + (picked ? 17 : 8) + 8;
    if (!first) {
      ImGui::SameLine();
      if (ImGui::GetCursorPosX() + width > wrap) ImGui::NewLine();
    }
    first = false;
    ImGui::PushID(index++);
    if (student_chip(label, picked, invitable, p.username)) {
      auto& set = s.workshop_picks[group];
      if (!set.erase(key)) set.insert(key);
      if (set.empty()) s.workshop_picks.erase(group);
    }
    if (invitable) f.layout.workshop_chips[key] = last_rect();
    f.layout.texts.push_back(label);
    ImGui::PopID();
  }
  const std::string line = picked_label(s, w, waitlist);
  if (!first) {
    ImGui::SameLine();
    if (ImGui::GetCursorPosX() + text_width(line, 10.5f) + 4 > wrap) ImGui::NewLine();
  }
  ImGui::Dummy({4, 19});
  ImGui::SameLine(0, 0);
  f.text(line, 10.5f, t.text_muted);
  ImGui::Unindent(23);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

void workshop_card(Frame& f, const api::HostingWorkshop& w, float width) {
  const auto& t = tok();
  const bool any = workshop_pick(f.state, w, false) != Pick::Nobody || workshop_pick(f.state, w, true) != Pick::Nobody;
  const float tint = eased(ImGui::GetID(("workshop_tint/" + w.id).c_str()), any, 0.15f);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImDrawListSplitter layers;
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
  const float b = text_width(badge, 9.5f) + (live ? 18 : 12);
  const float inner = width - 18;
  const float title_w = std::clamp(inner - b - 6, 40.0f, 300.0f);
  const std::string title = w.title.empty() ? w.code : w.title;
  f.layout.texts.push_back(title);
  const th::Family serif = th::serif_font(15.5f);
  const std::string shown = elide_to_width(title, title_w, [&](std::string_view s) { return text_width(s, 15.5f, serif); });
  ImGui::InvisibleButton("##title", {title_w, 20});
  const theme::Rect tr = last_rect();
  th::draw_text_anchored(dl, {tr.min.x, (tr.min.y + tr.max.y) / 2}, {0, 0.5f}, shown, 15.5f, t.text_strong, serif);
  tooltip_here(fmt::format("{}\n{} \u00b7 {}", title, w.instrument, group_counts(w)));
  ImGui::SameLine();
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
  dl->AddRect({top.x + 3, top.y + 3}, {bottom.x - 3, bottom.y - 3},
              th::to_toolkit(scaled(t.accent, 0.2f + 0.45f * tint)), 6.5f, 0, 0.6f);
  dl->AddRectFilled({top.x + 3, top.y + 9}, {top.x + 5, bottom.y - 9},
                    th::to_toolkit(th::lerp(t.border, t.accent, std::clamp(0.3f + 0.7f * tint, 0.0f, 1.0f))), 1);
  ImGui::PopID();
}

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

void workshops_block(Frame& f) {
  const auto& t = tok();
  if (f.state.workshops_error) f.text(*f.state.workshops_error, 12, t.danger);
  if (f.state.workshops.empty()) return;
  space(4);
  f.text("Your workshops", 11, t.text_muted);
  space(4);
  // The picks may change while the cards are drawn: the cards are drawn from a copy.
  const std::vector<api::HostingWorkshop> workshops = f.state.workshops;
  float wanted = 0;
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

bool covered_by_workshop(const RoomShareState& s, const std::string& name) {
  std::string key = invite_key(name);
  for (const auto& [group, keys] : s.workshop_picks)
    if (keys.count(key)) return true;
  return false;
}

// The "Invite people" section.
void invite_picker(Frame& f, bool compose) {
  const auto& t = tok();
  f.eyebrow("Invite people");
  space(4);
  if (!f.view.can_invite) {
    // An owner who is signed out cannot invite by name either: the line says how to.
    f.text(f.view.is_owner ? "Sign in to invite people by name." : "Only the room's host can invite people.", 12,
           t.text_muted);
    return;
  }
  workshops_block(f);
  f.text("Edit access", 12, t.text_muted);
  bool enter =
      f.field("##invite_edit", "usernames, separated by commas", f.state.invite_text, f.layout.invite_field).submitted;
  space(4);
  f.text("Read-only access", 12, t.text_muted);
  enter = f.field("##invite_view", "usernames, separated by commas", f.state.read_only_text, f.layout.read_only_field)
              .submitted ||
          enter;
  if (!f.view.recent_collaborators.empty()) {
    space(8);
    f.text("Recent collaborators", 11, t.text_muted);
    space(4);
    for (const auto& name : f.view.recent_collaborators) {
      ImGui::PushID(name.c_str());
      if (covered_by_workshop(f.state, name)) {
        bool on = true;
        ImGui::BeginDisabled();
        const std::string label = fmt::format("{}  \u00b7  Included with workshop", name);
        f.layout.texts.push_back(label);
        f.layout.collaborator_ticks[name] = th::fancy_checkbox(on, th::StyledText{label, 12.5f, t.accent}).rect;
        ImGui::EndDisabled();
      } else {
        bool on = f.state.picked_collaborators.count(name) > 0;
        th::Response r = th::fancy_checkbox(on, th::StyledText{name, 12.5f, t.text});
        f.layout.texts.push_back(name);
        if (r.changed) {
          if (on)
            f.state.picked_collaborators.insert(name);
          else
            f.state.picked_collaborators.erase(name);
        }
        f.layout.collaborator_ticks[name] = r.rect;
      }
      ImGui::PopID();
    }
  }
  space(8);
  auto edit = f.state.pending_invitees();
  auto view_only = f.state.pending_read_only_invitees();
  std::size_t n = edit.size() + view_only.size();
  if (compose) {
    if (n > 0) {
      std::string names;
      for (const auto* list : {&edit, &view_only})
        for (const auto& s : *list) names += (names.empty() ? "" : ", ") + s;
      f.text(fmt::format("{} will be invited when you share.", names), 12, t.text_muted);
    }
    return;
  }
  std::string label = n >= 2 ? fmt::format("Send {} invites", n) : std::string("Send invite");
  bool send = f.compact(label, f.layout.send_invites, n >= 1 && !f.state.awaiting_answer) ||
              (enter && !f.state.awaiting_answer);
  if (send && n >= 1) {
    f.action = sa::InviteMore{edit, view_only};
    f.state.awaiting_answer = true;  // the picks stay until the server answers
  }
}

// The student join-link form.
void student_section(Frame& f, const std::string& code) {
  const auto& t = tok();
  auto& s = f.state;
  if (!s.student_form_open) {
    if (f.compact("+ Create Student Join Link", f.layout.open_student_form)) s.student_form_open = true;
    return;
  }
  f.eyebrow("Add student to roster");
  space(8);
  if (s.created_link) {
    const std::string link = *s.created_link;
    f.text(link, 12, t.accent, th::Family::Monospace);
    space(4);
    if (f.compact("Copy Link", f.layout.copy_link)) f.action = sa::CopyLink{link};
    ImGui::SameLine();
    if (f.text_button("Create another", 12, t.text_muted, f.layout.create_another)) {
      s.created_link.reset();
      s.student_error.reset();
    }
    space(8);
    f.qr_code(link, 112, f.layout.link_qr);
    return;
  }
  f.text("Student name", 12, t.text_muted);
  f.field("##student_name", "e.g. Leo", s.student_name, f.layout.student_field);
  space(4);
  f.text("Lesson tags / notes", 12, t.text_muted);
  theme::Rect notes;
  f.field("##lesson_notes", "e.g. Piano, Thursday 4 PM", s.lesson_notes, notes);
  space(4);
  f.text("Room", 12, t.text_muted);
  if (f.view.display_name && !trim(*f.view.display_name).empty()) {
    f.text(bidi::bidi_reshape(*f.view.display_name), 13, t.text_strong);
    ImGui::SameLine();
  }
  f.text(code, 11, t.accent, th::Family::Monospace);
  space(8);
  const bool can_create = !trim(s.student_name).empty();
  ImGui::BeginDisabled(!can_create);
  th::Response create = th::primary_small("Create & Copy Link");
  ImGui::EndDisabled();
  f.layout.create_student = create.rect;
  f.layout.texts.push_back("Create & Copy Link");
  if (create.clicked && can_create) {
    s.student_error.reset();
    f.action = sa::AddStudent{trim(s.student_name), trim(s.lesson_notes)};
  }
  ImGui::SameLine();
  if (f.text_button("Cancel", 12, t.text_muted, f.layout.cancel_student)) {
    s.student_form_open = false;
    s.student_error.reset();
  }
  if (s.student_error) {
    space(4);
    f.text(*s.student_error, 12, t.danger);
  }
}

// One person in the room: the dot, the name, their tags, and the buttons from the right edge.
void person_row(Frame& f, const std::string& name, float right_local) {
  const auto& t = tok();
  const auto& v = f.view;
  ImGui::PushID(name.c_str());
  RoomShareLayout::Row row{name, {}, {}, {}, {}, {}};
  const bool you = is_local_user(name, v.local_name, v.user_name);
  const bool presenting = v.presenter && *v.presenter == name;
  const float y0 = ImGui::GetCursorPosY();
  ImGui::Dummy({8, 22});
  const theme::Rect dot = last_rect();
  ImGui::GetWindowDrawList()->AddCircleFilled({(dot.min.x + dot.max.x) / 2, (dot.min.y + dot.max.y) / 2}, 3,
                                              th::to_toolkit(t.success));
  auto centred = [&](const std::string& s, float size, th::Color32 c) {
    ImGui::SameLine(0, 4);
    ImGui::SetCursorPosY(y0 + (22 - th::measure_text(s, size).y) / 2);
    f.text(s, size, c);
  };
  centred(name, 13, presenting ? t.accent : t.text_strong);
  if (you) centred("(You)", 11, t.text_muted);
  if (presenting) centred("\U0001F451 Presenter", 11, t.accent);
  std::vector<RightButton> buttons;
  if (you) {
    if (presenting) buttons.push_back({"Stop Presenting", t.accent, &row.stop, [&] { f.action = sa::StopPresenting{}; }});
  } else {
    const bool blocked = std::any_of(v.blocked.begin(), v.blocked.end(),
                                     [&](const std::string& b) { return invite_key(b) == invite_key(name); });
    if (blocked)
      buttons.push_back({"Unblock", t.text_muted, &row.block, [&] { f.action = sa::Unblock{name}; }});
    else
      buttons.push_back({"Block", t.danger, &row.block, [&] { f.action = sa::Block{name}; }});
    buttons.push_back({"Report", t.text_muted, &row.report, [&] { f.action = sa::ReportUser{name}; }});
    if (!presenting && v.is_owner)
      buttons.push_back({"Set Presenter", t.text_muted, &row.set_presenter, [&] { f.action = sa::SetPresenter{name}; }});
    if (presenting)
      buttons.push_back({v.following ? "\U0001F441 Following" : "\U0001F441 Follow", v.following ? t.success : t.text_muted,
                         &row.follow, [&] { f.action = sa::ToggleFollow{}; }});
  }
  ImGui::SetCursorPosY(y0);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 4});
  if (!buttons.empty()) {
    ImGui::SameLine();
    ImGui::SetCursorPosY(y0 + (22 - (th::measure_text("Ag", 12).y + 4)) / 2);
    right_buttons(f, buttons, 12, {2, 2}, 8, right_local);
  }
  ImGui::PopStyleVar();
  ImGui::SetCursorPosY(y0 + 22);
  ImGui::Dummy({0, 0});
  f.layout.rows.push_back(row);
  ImGui::PopID();
}

// The people in the room, in a well.
void people_frame(Frame& f, const std::vector<std::string>& names) {
  const auto& t = tok();
  ImDrawList* dl = ImGui::GetWindowDrawList();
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

void live_body(Frame& f) {
  const auto& t = tok();
  const auto& v = f.view;
  if (v.room_code && v.is_owner && v.shared_with_code) {
    const float right = right_edge_local();
    const float y0 = ImGui::GetCursorPosY();
    ImGui::BeginGroup();
    f.eyebrow("Room code");
    space(4);
    f.text(*v.room_code, 17, t.text, th::Family::Monospace);
    space(8);
    if (f.compact("Copy", f.layout.copy_code)) f.action = sa::CopyCode{};
    space(4);
    f.text("Scan to join from a phone", 11, t.text_muted);
    ImGui::EndGroup();
    const float y1 = ImGui::GetCursorPosY();
    ImGui::SameLine(std::max(right - 96, ImGui::GetCursorPosX()));
    ImGui::SetCursorPosY(y0);
    f.qr_code(*v.room_code, 96, f.layout.code_qr);
    ImGui::SetCursorPosY(std::max(y1, y0 + 96 + ImGui::GetStyle().ItemSpacing.y));
    space(16);
  }
  auto names = live_roster(v.connected, v.local_name, v.user_name);
  f.eyebrow("In the room");
  if (!names.empty()) {
    ImGui::SameLine();
    f.text(fmt::format("{}", names.size()), 11, t.text_muted);
  }
  space(8);
  if (v.connected.empty()) {
    f.text("No other users connected.", 12, t.text_muted);
  } else {
    people_frame(f, names);
    if (!v.is_owner) {
      space(4);
      if (f.text_button("Report this room", 12, t.text_muted, f.layout.report_room))
        f.action = sa::ReportRoom{report_owner(v)};
    }
  }
  if (v.is_owner) {
    if (!v.presenter_requests.empty()) {
      space(16);
      f.eyebrow("Presenter requests");
      space(4);
    }
    const float right = right_edge_local();
    for (std::size_t i = 0; i < v.presenter_requests.size(); ++i) {
      const auto& [id, name] = v.presenter_requests[i];
      ImGui::PushID(static_cast<int>(i));
      f.text(fmt::format("{} wants to present", name), 12.5f, t.text_strong);
      theme::Rect approve, deny;
      right_buttons(f,
                    {{"Approve", t.success, &approve, [&, id = id] { f.action = sa::AcceptRequest{id}; }},
                     {"Deny", t.danger, &deny, [&, id = id, name = name] { f.action = sa::DismissRequest{id, name}; }}},
                    12, {6, 2}, ImGui::GetStyle().ItemSpacing.x, right);
      f.layout.approve.push_back(approve);
      f.layout.deny.push_back(deny);
      ImGui::PopID();
    }
  } else if (!(v.presenter && *v.presenter == v.local_name)) {
    space(8);
    if (f.compact("Request to Present", f.layout.request_present)) f.action = sa::RequestToPresent{};
  }
  space(16);
  th::rule();
  space(12);
  invite_picker(f, false);
  if (v.can_invite && !v.sent_invites.empty()) {
    space(16);
    f.eyebrow("Invited");
    space(4);
    const float right = right_edge_local();
    for (const auto& inv : v.sent_invites) {
      ImGui::PushID(static_cast<int>(inv.id));
      f.text(invite_line(inv), 12.5f, inv.status == "accepted" ? t.success : t.text_muted);
      if (inv.status == "pending") {
        theme::Rect r;
        const std::int64_t id = inv.id;
        right_buttons(f, {{"Revoke", t.danger, &r, [&, id] { f.action = sa::Revoke{id}; }}}, 12, {6, 2}, 0, right);
        f.layout.revoke.push_back(r);
      }
      ImGui::PopID();
    }
  }
  if (v.room_code && v.is_owner) {
    space(16);
    th::rule();
    space(12);
    const bool open = f.state.student_form_open;
    student_section(f, *v.room_code);
    if (open)
      space(12);
    else
      ImGui::SameLine();
    if (f.compact("\u2709 Send Rehearsal Recap", f.layout.recap)) f.action = sa::SendRecap{};
  }
}

const char* access_text(const RoomShareState& s) {
  if (!s.shared_with_code) return "No code. Only people you invite can join.";
  return s.read_only_code ? "Anyone with the code can join, and can only view."
                          : "Anyone with the code can join, and can annotate the score.";
}

void compose_body(Frame& f) {
  const auto& t = tok();
  auto& s = f.state;
  f.eyebrow("Room name");
  space(4);
  theme::Rect name_field;
  f.field("##room_name", "Named after the score", s.room_name, name_field);
  space(16);
  {
    th::fancy_checkbox(s.shared_with_code, th::StyledText{"Shared with code", 13, t.text_strong});
    f.layout.texts.push_back("Shared with code");
  }
  if (s.shared_with_code) {
    ImGui::SameLine(0, 16);
    bool editing = !s.read_only_code;
    if (th::fancy_checkbox(editing, th::StyledText{"Allow editing", 13, t.text_strong}).changed)
      s.read_only_code = !editing;
    f.layout.texts.push_back("Allow editing");
  }
  space(4);
  f.text(access_text(s), 12, t.text_muted);
  space(16);
  invite_picker(f, true);
  space(16);
  const std::string name = trim(s.room_name);
  const bool can_share = !name.empty() && !s.awaiting_answer;
  ImGui::BeginDisabled(!can_share);
  th::Response share = th::primary_large("Share room");
  ImGui::EndDisabled();
  f.layout.share = share.rect;
  f.layout.texts.push_back("Share room");
  if (share.clicked && can_share) {
    f.action = sa::Confirm{name, s.shared_with_code, s.read_only_code, s.pending_invitees(),
                           s.pending_read_only_invitees()};
    s.awaiting_answer = true;  // the picks stay until the server answers
  }
  if (name.empty()) {
    space(4);
    f.text("Give the room a name so invitations can say what it is.", 12, t.text_muted);
  }
}

}  // namespace

RoomShareTitle window_title(const RoomShareView& view) {
  if (!view.live) return {std::nullopt, "Share this score"};
  if (auto name = room_display_name(view.room_code, {view.display_name})) return {std::string("Co-op Session"), *name};
  return {std::nullopt, "Co-op Session"};
}

std::optional<std::string> room_identity(const RoomShareView& view) {
  if (!view.live) return std::nullopt;
  std::string name = view.user_name ? trim(*view.user_name) : std::string();
  if (name.empty()) name = trim(view.local_name);
  if (name.empty()) return std::nullopt;
  return fmt::format("Signed in as {}", name);
}

std::optional<std::string> room_owner_line(const RoomShareView& view) {
  if (!view.live || !view.owner_name) return std::nullopt;
  const std::string owner = trim(*view.owner_name);
  if (owner.empty()) return std::nullopt;
  return view.is_owner ? fmt::format("Room owner: {} (you)", owner) : fmt::format("Room owner: {}", owner);
}

std::string invite_line(const api::SentInvite& invite) {
  if (invite.status == "accepted") return fmt::format("{} joined", invite.username);
  if (invite.status == "declined") return fmt::format("{} declined", invite.username);
  return fmt::format("{} \u2014 invited", invite.username);
}

bool render_room_share_heading(const RoomShareView& view, RoomShareHeading* drawn) {
  const auto& t = tok();
  RoomShareHeading scratch;
  RoomShareHeading& out = drawn ? *drawn : scratch;
  out = RoomShareHeading{};
  const RoomShareTitle title = window_title(view);
  out.kicker = title.kicker;
  out.title = title.title;
  const float x0 = ImGui::GetCursorPosX(), y0 = ImGui::GetCursorPosY();
  const float avail = ImGui::GetContentRegionAvail().x;
  const float column = std::max(avail - 28 - 8, 40.0f);
  const th::Family serif = th::serif_font(22);
  const std::string shown = bidi::bidi_reshape(title.title);
  const float kicker_h = title.kicker ? th::measure_text(*title.kicker, 12).y + ImGui::GetStyle().ItemSpacing.y : 0;
  const float title_h = th::measure_text(shown, 22, serif).y;
  const float column_h = kicker_h + title_h;
  const float row_h = std::max(column_h, 28.0f);
  ImGui::SetCursorPosY(y0 + (row_h - column_h) / 2);
  if (title.kicker) {
    ImGui::SetCursorPosX(x0 + std::max(0.0f, (column - text_width(*title.kicker, 12)) / 2));
    th::label(th::StyledText{*title.kicker, 12, t.accent});
  }
  ImGui::SetCursorPosX(x0 + std::max(0.0f, (column - text_width(shown, 22, serif)) / 2));
  th::label(th::StyledText{shown, 22, t.text_strong, serif});
  ImGui::SetCursorPos({x0 + avail - 28, y0 + (row_h - 28) / 2});
  th::Response close = th::icon_button_sized(th::icon_close, t.text_muted, 28);
  out.close = close.rect;
  ImGui::SetCursorPos({x0, y0 + row_h + ImGui::GetStyle().ItemSpacing.y});
  ImGui::Dummy({0, 0});
  if (auto owner = room_owner_line(view)) out.lines.push_back(*owner);
  if (auto identity = room_identity(view)) out.lines.push_back(*identity);
  if (!out.lines.empty()) {
    space(2);
    const float right = x0 + avail;
    bool first = true;
    for (const auto& line : out.lines) {
      const std::string text = bidi::bidi_reshape(line);
      if (!first) {
        ImGui::SameLine(0, 8);
        th::label(th::StyledText{"\u00b7", 12, t.text_faint});
        ImGui::SameLine(0, 8);
        if (ImGui::GetCursorPosX() + text_width(text, 12) > right) ImGui::NewLine();
      }
      first = false;
      th::label(th::StyledText{text, 12, t.text_muted});
    }
  }
  space(16);
  return close.clicked;
}

std::vector<std::string> RoomShareState::workshop_invitees(bool edit) const {
  // In the order the cards show them: workshop by workshop, the confirmed group first.
  std::vector<std::string> out;
  for (const auto& w : workshops)
    for (bool waitlist : {false, true}) {
      const WorkshopGroup group{w.id, waitlist};
      if ((edit_groups.count(group) > 0) != edit) continue;
      auto picks = workshop_picks.find(group);
      if (picks == workshop_picks.end()) continue;
      for (const auto& k : workshop_keys(w, waitlist))
        if (picks->second.count(k)) append_new(out, k);
    }
  return out;
}

std::vector<std::string> RoomShareState::pending_invitees() const {
  auto out = parse_invite_input(invite_text);
  for (const auto& name : picked_collaborators) append_new(out, invite_key(name));
  for (const auto& k : workshop_invitees(true)) append_new(out, k);
  return out;
}

std::vector<std::string> RoomShareState::pending_read_only_invitees() const {
  auto edit = pending_invitees();
  auto out = parse_invite_input(read_only_text);
  for (const auto& k : workshop_invitees(false)) append_new(out, k);
  std::erase_if(out, [&](const std::string& n) { return std::find(edit.begin(), edit.end(), n) != edit.end(); });
  return out;
}

void RoomShareState::clear_picks() {
  invite_text.clear();
  read_only_text.clear();
  picked_collaborators.clear();
  workshop_picks.clear();
}

void RoomShareState::answered(std::size_t invited, const std::vector<std::pair<std::string, std::string>>& failures,
                              std::optional<std::string> error) {
  awaiting_answer = false;
  if (error) {
    set_message(*error, true);
    return;
  }
  set_message(invite_summary(invited, failures), !failures.empty());
  if (failures.empty()) {
    clear_picks();
    return;
  }
  // Keep only the names that failed, for a retry.
  std::set<std::string> failed;
  for (const auto& [name, reason] : failures) failed.insert(invite_key(name));
  auto keep = [&](const std::string& text) {
    std::string out;
    for (const auto& n : parse_invite_input(text))
      if (failed.count(n)) out += (out.empty() ? "" : ", ") + n;
    return out;
  };
  invite_text = keep(invite_text);
  read_only_text = keep(read_only_text);
  std::erase_if(picked_collaborators, [&](const std::string& n) { return !failed.count(invite_key(n)); });
  for (auto it = workshop_picks.begin(); it != workshop_picks.end();) {
    std::erase_if(it->second, [&](const std::string& k) { return !failed.count(k); });
    it = it->second.empty() ? workshop_picks.erase(it) : std::next(it);
  }
}

void adopt_workshops(RoomShareState& state, const base::Result<std::vector<api::HostingWorkshop>>& answer) {
  if (!answer) {
    state.workshops_error = answer.error();
    return;
  }
  state.workshops_error.reset();
  state.workshops = *answer;
  // Picks of workshops no longer listed go.
  std::erase_if(state.workshop_picks, [&](const auto& entry) {
    return std::none_of(state.workshops.begin(), state.workshops.end(),
                        [&](const api::HostingWorkshop& w) { return w.id == entry.first.first; });
  });
}

std::optional<std::string> report_owner(const RoomShareView& view) {
  if (view.owner_name && !trim(*view.owner_name).empty()) return view.owner_name;
  return std::nullopt;
}

std::optional<ShareAction> render_room_share(const RoomShareView& view, RoomShareState& state, QrTextures* qr,
                                             RoomShareLayout* layout) {
  RoomShareLayout scratch;
  RoomShareLayout& out = layout ? *layout : scratch;
  out = RoomShareLayout{};
  Frame f{view, state, qr, out, std::nullopt};
  if (view.live) {
    live_body(f);
  } else {
    compose_body(f);
  }
  if (state.message) {
    space(8);
    f.text(*state.message, 13, state.message_is_error ? tok().danger : tok().success);
  }
  return f.action;
}

}  // namespace client::start_page
