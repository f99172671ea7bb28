// The room-share window's set-up form and its "Invite people" section, which the window shows
// inside a room too.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/src/start_page/room_share_frame.hpp"
#include "client/src/theme/style.hpp"
#include "imgui.h"

namespace client::start_page::share_frame {

namespace {

namespace sa = rooms::share::action;

bool covered_by_workshop(const RoomShareState& s, const std::string& name) {
  // workshop_picks holds keys made by invite_key, not names as displayed, so the name must be
  // converted before the lookup.
  std::string key = invite_key(name);
  for (const auto& [group, keys] : s.workshop_picks)
    if (keys.count(key)) return true;
  return false;
}

const char* access_text(const RoomShareState& s) {
  // Without a code read_only_code has no effect on the text, whatever value it still holds.
  if (!s.shared_with_code) return "No code. Only people you invite can join.";
  return s.read_only_code ? "Anyone with the code can join, and can only view."
                          : "Anyone with the code can join, and can annotate the score.";
}

}  // namespace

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
  // The field call stands left of the || so that it runs in every frame. With enter first,
  // pressing Enter in the edit field would skip drawing this one.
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
        // A local flag that is shown ticked and disabled. picked_collaborators is not touched, so
        // a tick the user made there earlier comes back once no workshop pick covers the person.
        bool on = true;
        ImGui::BeginDisabled();
        const std::string label = fmt::format("{}  \u00b7  Included with workshop", name);
        f.layout.texts.push_back(label);
        f.layout.collaborator_ticks[name] = checkbox(on, theme::StyledText{label, 12.5f, t.accent}).rect;
        ImGui::EndDisabled();
      } else {
        bool on = f.state.picked_collaborators.count(name) > 0;
        theme::Response r = checkbox(on, theme::StyledText{name, 12.5f, t.text});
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
  // Gathered after the fields and ticks above, so that a change made in this frame already counts
  // in the label and in what is sent.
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
  // Counts both lists: two for editing and one for viewing give "Send 3 invites", while none or
  // one gives "Send invite".
  std::string label = n >= 2 ? fmt::format("Send {} invites", n) : std::string("Send invite");
  // The button comes first in the condition so that it is drawn even when Enter has been pressed.
  // Enter does not pass through the button's disabled state, hence its own test of awaiting_answer
  // here and the test of n below.
  bool send = f.compact(label, f.layout.send_invites, n >= 1 && !f.state.awaiting_answer) ||
              (enter && !f.state.awaiting_answer);
  if (send && n >= 1) {
    f.action = sa::InviteMore{edit, view_only};
    f.state.awaiting_answer = true;  // the picks stay until the server answers
  }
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
    checkbox(s.shared_with_code, theme::StyledText{"Shared with code", 13, t.text_strong});
    f.layout.texts.push_back("Shared with code");
  }
  if (s.shared_with_code) {
    ImGui::SameLine(0, 16);
    // The checkbox shows the opposite of read_only_code, so it works on a local that is written
    // back only on a change. The box is hidden while the code is off, but the stored choice stays
    // and returns with it.
    bool editing = !s.read_only_code;
    if (checkbox(editing, theme::StyledText{"Allow editing", 13, t.text_strong}).changed)
      s.read_only_code = !editing;
    f.layout.texts.push_back("Allow editing");
  }
  space(4);
  f.text(access_text(s), 12, t.text_muted);
  space(16);
  // With compose set, the picker returns before its own send button; the people picked travel in
  // the Confirm action below instead.
  invite_picker(f, true);
  space(16);
  const std::string name = trim(s.room_name);
  // Only the name is required, and spaces alone do not count as one. No invitee is needed, and
  // while an answer is awaited the button stays disabled, so a share is not sent twice.
  const bool can_share = !name.empty() && !s.awaiting_answer;
  ImGui::BeginDisabled(!can_share);
  theme::Response share = theme::primary_large("Share room");
  ImGui::EndDisabled();
  f.layout.share = share.rect;
  f.layout.texts.push_back("Share room");
  if (share.clicked && can_share) {
    f.action =
        sa::Confirm{name, s.shared_with_code, s.read_only_code, s.pending_invitees(), s.pending_read_only_invitees()};
    s.awaiting_answer = true;  // the picks stay until the server answers
  }
  if (name.empty()) {
    space(4);
    f.text("Give the room a name so invitations can say what it is.", 12, t.text_muted);
  }
}

}  // namespace client::start_page::share_frame
