#include "client/src/start_page/room_share.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <fmt/format.h>

#include "client/src/bidi/bidi.hpp"
#include "client/src/start_page/room_share_frame.hpp"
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
using namespace share_frame;

void append_new(std::vector<std::string>& list, const std::string& name) {
  if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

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
  std::optional<ShareAction> answer;
  render_room_share_into(answer, view, state, qr, layout);
  return answer;
}

void render_room_share_into(std::optional<ShareAction>& answer, const RoomShareView& view, RoomShareState& state,
                            QrTextures* qr, RoomShareLayout* layout) {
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
  answer = std::move(f.action);
}

void clear_answer(std::optional<ShareAction>& answer) { answer.reset(); }

}  // namespace client::start_page
