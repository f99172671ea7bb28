#include "client/src/start_page/room_share.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "client/src/ui/widgets/base_controls.hpp"
#include "imgui.h"

namespace client::start_page {
namespace {

namespace sa = rooms::share::action;

theme::Rect last_rect() {
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {{a.x, a.y}, {b.x, b.y}};
}

void append_new(std::vector<std::string>& list, const std::string& name) {
  if (!name.empty() && std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

struct Frame {
  const RoomShareView& view;
  RoomShareState& state;
  QrTextures* qr;
  RoomShareLayout& layout;
  std::optional<ShareAction> action;

  void text(const std::string& s) {
    ImGui::TextUnformatted(s.c_str());
    layout.texts.push_back(s);
  }
  bool button(const std::string& label, theme::Rect& where, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    bool clicked = ::client::theme::button(label.c_str());
    ImGui::EndDisabled();
    where = last_rect();
    return clicked && enabled;
  }
  bool field(const char* id, const char* hint, std::string& text, theme::Rect& where, float width = 420) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    ImGui::SetNextItemWidth(std::min(width, std::max(ImGui::GetContentRegionAvail().x, 120.0f)));
    bool enter = ImGui::InputTextWithHint(id, hint, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue);
    text = buf;
    where = last_rect();
    return enter;
  }
  void qr_code(const std::string& text, float size, std::optional<theme::Rect>& where) {
    if (!qr) return;
    auto tex = qr->use(text);
    if (!tex) return;
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*tex)), {size, size});
    where = last_rect();
  }
};

bool covered_by_workshop(const RoomShareState& s, const std::string& name) {
  std::string key = invite_key(name);
  for (const auto& [group, keys] : s.workshop_picks)
    if (keys.count(key)) return true;
  return false;
}

void workshops_block(Frame& f) {
  if (f.state.workshops_error) f.text(*f.state.workshops_error);
  if (f.state.workshops.empty()) return;
  f.text("Your workshops");
  for (const auto& w : f.state.workshops) {
    ImGui::PushID(w.id.c_str());
    f.text(w.title.empty() ? w.code : w.title);
    for (bool waitlist : {false, true}) {
      auto keys = workshop_keys(w, waitlist);
      if (keys.empty()) continue;
      WorkshopGroup group{w.id, waitlist};
      auto& picks = f.state.workshop_picks[group];
      ImGui::PushID(waitlist ? 1 : 0);
      bool all = picks.size() == keys.size();
      std::string label =
          picks.empty() ? fmt::format("Pick students, or tick to invite all {}", keys.size())
          : all         ? (keys.size() == 1 ? std::string("Selected") : fmt::format("All {} selected", keys.size()))
                        : fmt::format("{} of {} selected", picks.size(), keys.size());
      bool tick = all;
      if (::client::theme::checkbox(label.c_str(), &tick)) {
        picks.clear();
        if (tick) picks.insert(keys.begin(), keys.end());
      }
      f.layout.texts.push_back(label);
      bool edit = f.state.edit_groups.count(group) > 0;
      ImGui::SameLine();
      if (::client::theme::small_button(edit ? "Edit" : "Read-only")) {
        if (edit) {
          f.state.edit_groups.erase(group);
        } else {
          f.state.edit_groups.insert(group);
        }
      }
      for (const auto& key : keys) {
        bool picked = picks.count(key) > 0;
        ImGui::SameLine();
        if (::client::theme::selectable(key.c_str(), picked, 0, ImGui::CalcTextSize(key.c_str()))) {
          if (picked) {
            picks.erase(key);
          } else {
            picks.insert(key);
          }
        }
        f.layout.workshop_chips[key] = last_rect();
      }
      if (picks.empty()) f.state.workshop_picks.erase(group);
      ImGui::PopID();
    }
    ImGui::PopID();
  }
}

void invite_picker(Frame& f, bool compose) {
  f.text("Invite people");
  if (!f.view.can_invite) {
    f.text(f.view.is_owner ? "Sign in to invite people by name." : "Only the room's host can invite people.");
    return;
  }
  workshops_block(f);
  f.text("Edit access");
  bool enter = f.field("##invite_edit", "usernames, separated by commas", f.state.invite_text, f.layout.invite_field);
  f.text("Read-only access");
  enter =
      f.field("##invite_view", "usernames, separated by commas", f.state.read_only_text, f.layout.read_only_field) ||
      enter;
  if (!f.view.recent_collaborators.empty()) {
    f.text("Recent collaborators");
    for (const auto& name : f.view.recent_collaborators) {
      ImGui::PushID(name.c_str());
      if (covered_by_workshop(f.state, name)) {
        bool on = true;
        ImGui::BeginDisabled();
        ::client::theme::checkbox(fmt::format("{}  ·  Included with workshop", name).c_str(), &on);
        ImGui::EndDisabled();
      } else {
        bool on = f.state.picked_collaborators.count(name) > 0;
        if (::client::theme::checkbox(name.c_str(), &on)) {
          if (on) {
            f.state.picked_collaborators.insert(name);
          } else {
            f.state.picked_collaborators.erase(name);
          }
        }
      }
      f.layout.collaborator_ticks[name] = last_rect();
      ImGui::PopID();
    }
  }
  auto edit = f.state.pending_invitees();
  auto view_only = f.state.pending_read_only_invitees();
  std::size_t n = edit.size() + view_only.size();
  if (compose) {
    if (n > 0) {
      std::string names;
      for (const auto* list : {&edit, &view_only})
        for (const auto& s : *list) names += (names.empty() ? "" : ", ") + s;
      f.text(fmt::format("{} will be invited when you share.", names));
    }
    return;
  }
  std::string label = n >= 2 ? fmt::format("Send {} invites", n) : std::string("Send invite");
  bool send =
      f.button(label, f.layout.send_invites, n >= 1 && !f.state.awaiting_answer) || (enter && !f.state.awaiting_answer);
  if (send && n >= 1) {
    f.action = sa::InviteMore{edit, view_only};
    f.state.awaiting_answer = true;  // the picks stay until the server answers
  }
}

void student_section(Frame& f, const std::string& code) {
  auto& s = f.state;
  if (!s.student_form_open) {
    if (f.button("+ Create Student Join Link", f.layout.open_student_form)) s.student_form_open = true;
    return;
  }
  f.text("Add student to roster");
  if (s.created_link) {
    f.text(*s.created_link);
    std::string link = *s.created_link;
    if (f.button("Copy Link", f.layout.copy_link)) f.action = sa::CopyLink{link};
    ImGui::SameLine();
    if (f.button("Create another", f.layout.create_another)) {
      s.created_link.reset();
      s.student_error.reset();
    }
    f.qr_code(link, 112, f.layout.link_qr);
    return;
  }
  f.text("Student name");
  f.field("##student_name", "e.g. Leo", s.student_name, f.layout.student_field);
  f.text("Lesson tags / notes");
  theme::Rect notes;
  f.field("##lesson_notes", "e.g. Piano, Thursday 4 PM", s.lesson_notes, notes);
  f.text("Room");
  if (f.view.display_name && !trim(*f.view.display_name).empty()) {
    f.text(*f.view.display_name);
    ImGui::SameLine();
  }
  f.text(code);
  bool can_create = !trim(s.student_name).empty();
  if (f.button("Create & Copy Link", f.layout.create_student, can_create)) {
    s.student_error.reset();
    f.action = sa::AddStudent{trim(s.student_name), trim(s.lesson_notes)};
  }
  ImGui::SameLine();
  if (f.button("Cancel##student", f.layout.cancel_student)) {
    s.student_form_open = false;
    s.student_error.reset();
  }
  if (s.student_error) f.text(*s.student_error);
}

void live_body(Frame& f) {
  const auto& v = f.view;
  if (v.room_code && v.is_owner && v.shared_with_code) {
    f.text("Room code");
    f.text(*v.room_code);
    if (f.button("Copy", f.layout.copy_code)) f.action = sa::CopyCode{};
    f.text("Scan to join from a phone");
    f.qr_code(*v.room_code, 96, f.layout.code_qr);
  }
  auto names = live_roster(v.connected, v.local_name, v.user_name);
  f.text(names.empty() ? std::string("In the room") : fmt::format("In the room {}", names.size()));
  if (v.connected.empty()) {
    f.text("No other users connected.");
  } else {
    for (const auto& name : names) {
      ImGui::PushID(name.c_str());
      RoomShareLayout::Row row{name, {}, {}, {}, {}, {}};
      bool you = is_local_user(name, v.local_name, v.user_name);
      bool presenting = v.presenter && *v.presenter == name;
      f.text(name + (you ? " (You)" : "") + (presenting ? " 👑 Presenter" : ""));
      if (you) {
        if (presenting) {
          ImGui::SameLine();
          if (f.button("Stop Presenting", row.stop)) f.action = sa::StopPresenting{};
        }
      } else {
        bool blocked = std::any_of(v.blocked.begin(), v.blocked.end(),
                                   [&](const std::string& b) { return invite_key(b) == invite_key(name); });
        ImGui::SameLine();
        if (f.button(blocked ? "Unblock" : "Block", row.block)) {
          if (blocked) {
            f.action = sa::Unblock{name};
          } else {
            f.action = sa::Block{name};
          }
        }
        ImGui::SameLine();
        if (f.button("Report", row.report)) f.action = sa::ReportUser{name};
        if (!presenting && v.is_owner) {
          ImGui::SameLine();
          if (f.button("Set Presenter", row.set_presenter)) f.action = sa::SetPresenter{name};
        }
        if (presenting) {
          ImGui::SameLine();
          if (f.button(v.following ? "👁 Following" : "👁 Follow", row.follow)) f.action = sa::ToggleFollow{};
        }
      }
      f.layout.rows.push_back(row);
      ImGui::PopID();
    }
    if (!v.is_owner && f.button("Report this room", f.layout.report_room)) f.action = sa::ReportRoom{report_owner(v)};
  }
  if (v.is_owner) {
    if (!v.presenter_requests.empty()) f.text("Presenter requests");
    for (std::size_t i = 0; i < v.presenter_requests.size(); ++i) {
      const auto& [id, name] = v.presenter_requests[i];
      ImGui::PushID(static_cast<int>(i));
      f.text(fmt::format("{} wants to present", name));
      theme::Rect approve, deny;
      ImGui::SameLine();
      if (f.button("Approve", approve)) f.action = sa::AcceptRequest{id};
      ImGui::SameLine();
      if (f.button("Deny", deny)) f.action = sa::DismissRequest{id, name};
      f.layout.approve.push_back(approve);
      f.layout.deny.push_back(deny);
      ImGui::PopID();
    }
  } else if (!(v.presenter && *v.presenter == v.local_name)) {
    if (f.button("Request to Present", f.layout.request_present)) f.action = sa::RequestToPresent{};
  }
  ImGui::Separator();
  invite_picker(f, false);
  if (v.can_invite && !v.sent_invites.empty()) {
    f.text("Invited");
    for (const auto& inv : v.sent_invites) {
      ImGui::PushID(static_cast<int>(inv.id));
      f.text(fmt::format("{} · {}", inv.username, inv.status));
      theme::Rect r;
      if (inv.status == "pending") {
        ImGui::SameLine();
        if (f.button("Revoke", r)) f.action = sa::Revoke{inv.id};
        f.layout.revoke.push_back(r);
      }
      ImGui::PopID();
    }
  }
  if (v.room_code && v.is_owner) {
    ImGui::Separator();
    student_section(f, *v.room_code);
    if (f.button("✉ Send Rehearsal Recap", f.layout.recap)) f.action = sa::SendRecap{};
  }
}

void compose_body(Frame& f) {
  auto& s = f.state;
  f.text("Room name");
  theme::Rect name_field;
  f.field("##room_name", "Room name", s.room_name, name_field);
  ::client::theme::checkbox("Anyone with the room code can join", &s.shared_with_code);
  if (s.shared_with_code) ::client::theme::checkbox("People who join with the code can only view", &s.read_only_code);
  invite_picker(f, true);
  if (f.button("Share", f.layout.share, !s.awaiting_answer)) {
    f.action = sa::Confirm{trim(s.room_name).empty() ? std::string("Room") : trim(s.room_name), s.shared_with_code,
                           s.read_only_code, s.pending_invitees(), s.pending_read_only_invitees()};
    s.awaiting_answer = true;  // the picks stay until the server answers
  }
}

}  // namespace

std::vector<std::string> RoomShareState::workshop_invitees(bool edit) const {
  std::vector<std::string> out;
  for (const auto& [group, keys] : workshop_picks) {
    if ((edit_groups.count(group) > 0) != edit) continue;
    for (const auto& k : keys) append_new(out, k);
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
  if (state.message) f.text(*state.message);
  return f.action;
}

}  // namespace client::start_page
