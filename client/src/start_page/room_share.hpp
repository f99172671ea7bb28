#pragma once
// The room-share window: before a room exists it composes the share (name, who may join,
// invitations); inside a room it is the live panel (code and QR, people, presenter requests,
// invitations sent, student join links). Drawn every frame; gives at most one action, which the
// rooms subsystem's share actions carry out.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/api/room_records.hpp"
#include "client/src/rooms/share_action_types.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/qr.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::start_page {

using rooms::share::RoomShareAction;

// A workshop's group: its confirmed participants or its waiting list.
using WorkshopGroup = std::pair<std::string, bool>;  // (workshop id, waitlist)

struct RoomShareState {
  std::string room_name;
  std::string invite_text;
  std::string read_only_text;
  std::vector<api::HostingWorkshop> workshops;
  std::optional<std::string> workshops_error;
  std::string student_name;
  std::string lesson_notes;
  std::optional<std::string> message;
  std::optional<std::string> created_link;
  std::optional<std::string> student_error;
  std::set<std::string> picked_collaborators;
  std::map<WorkshopGroup, std::set<std::string>> workshop_picks;
  std::set<WorkshopGroup> edit_groups;
  bool shared_with_code = true;
  bool read_only_code = false;
  bool message_is_error = false;
  bool student_form_open = false;
  // A share or a batch of invitations is with the server: the picks stay until it answers.
  bool awaiting_answer = false;

  void set_message(std::string text, bool is_error) {
    message = std::move(text);
    message_is_error = is_error;
  }
  std::vector<std::string> workshop_invitees(bool edit) const;
  std::vector<std::string> pending_invitees() const;
  std::vector<std::string> pending_read_only_invitees() const;
  // Both fields, the ticked collaborators and the workshop picks.
  void clear_picks();
  // A freshly received list of the hosted workshops: a pick keeps only the people its group still
  // invites, and goes when its group is gone or nobody of it is left.
  void set_workshops(std::vector<api::HostingWorkshop> list);
  // The server's answer to the share or the invitations: success clears the picks, a failure keeps
  // them for a retry and shows why.
  void answered(std::size_t invited, const std::vector<std::pair<std::string, std::string>>& failures,
                std::optional<std::string> error = std::nullopt);
};

struct RoomShareView {
  std::optional<std::string> room_code;
  std::optional<std::string> display_name;
  std::optional<std::string> user_name;
  std::optional<std::string> presenter;
  std::optional<std::string> owner_name;
  std::vector<std::string> connected;
  std::string local_name;
  std::vector<std::string> recent_collaborators;
  std::vector<api::SentInvite> sent_invites;
  std::vector<std::pair<std::string, std::string>> presenter_requests;  // (id, name), oldest first
  std::vector<std::string> blocked;
  bool live = false;
  bool is_owner = true;
  bool following = false;
  bool can_invite = false;
  bool shared_with_code = false;
};

struct RoomShareLayout {
  theme::Rect share, send_invites, copy_code, report_room, request_present, open_student_form, create_student,
      copy_link, create_another, cancel_student, recap, invite_field, read_only_field, student_field;
  std::optional<theme::Rect> code_qr, link_qr;
  struct Row {
    std::string name;
    theme::Rect block, report, set_presenter, follow, stop;
  };
  std::vector<Row> rows;
  std::vector<theme::Rect> approve, deny, revoke;
  std::map<std::string, theme::Rect> collaborator_ticks;
  std::map<std::string, theme::Rect> workshop_chips;  // by participant key
  std::vector<std::string> texts;
};

// The window fits its content's width, at most this many points.
inline constexpr float kRoomWindowMaxWidth = 480;

// The owner named in a report of the room: the known owner, never a placeholder.
std::optional<std::string> report_owner(const RoomShareView& view);

// Draws the window's body, its answer written into `answer` (emptied when there is none); `qr`
// draws the QR textures, without it codes are left out (tests that do not look at them). And an
// answer emptied. Both are defined in room_share.cpp, so that callers never build the answer's
// type themselves.
void render_room_share_into(std::optional<RoomShareAction>& answer, const RoomShareView& view, RoomShareState& state,
                            QrTextures* qr, RoomShareLayout* layout);
void clear_answer(std::optional<RoomShareAction>& answer);

}  // namespace client::start_page
