#pragma once
// What the room-share window's actions do: each action of a frame is carried out by the operation
// of the rooms subsystem that owns it (presenting, students, recaps, moderation), or handed to the
// account side (invitations) and the hosting start, which the application supplies.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/rooms/student_controller.hpp"

namespace client::rooms::share {

inline constexpr std::string_view kRoomCodeCopied = "Room code copied to clipboard!";
inline constexpr std::string_view kLinkCopied = "Link copied.";
inline constexpr std::string_view kSignInToAddStudents = "Sign in to add students.";

namespace action {
struct Confirm {
  std::string room_name;
  bool open = true, read_only = false;
  std::vector<std::string> invite_edit, invite_view;
};
struct InviteMore {
  std::vector<std::string> invite_edit, invite_view;
};
struct Revoke {
  std::int64_t id = 0;
};
struct CopyCode {};
struct CopyLink {
  std::string link;
};
struct SetPresenter {
  std::string name;
};
struct StopPresenting {};
struct ToggleFollow {};
struct AcceptRequest {
  std::string user_id;
};
struct DismissRequest {
  std::string user_id, user_name;
};
struct RequestToPresent {};
struct AddStudent {
  std::string name, note;
};
struct SendRecap {};
struct ReportUser {
  std::string name;
};
struct ReportRoom {
  std::optional<std::string> owner;
};
struct Block {
  std::string name;
};
struct Unblock {
  std::string name;
};
}  // namespace action

using ShareAction =
    std::variant<action::Confirm, action::InviteMore, action::Revoke, action::CopyCode, action::CopyLink,
                 action::SetPresenter, action::StopPresenting, action::ToggleFollow, action::AcceptRequest,
                 action::DismissRequest, action::RequestToPresent, action::AddStudent, action::SendRecap,
                 action::ReportUser, action::ReportRoom, action::Block, action::Unblock>;

// What the window shows afterwards and what the application provides.
struct ShareContext {
  bool in_room = false;
  std::string room_code;
  std::optional<std::string> room_name;
  std::optional<std::string> token;  // signed in
  StudentController* students = nullptr;
  Presenter* presenter = nullptr;
  PresenterRoom* presenter_room = nullptr;
  moderation::Moderation* moderation = nullptr;
  moderation::Account account;
  recap::RecapRoom recap_room;
  Repaint repaint;

  std::function<void(std::string)> copy_text;
  std::function<void(std::string)> toast;
  std::function<void(const action::Confirm&)> confirm_share_room;
  std::function<void(const std::string& code, const std::optional<std::string>& name, const action::InviteMore&)>
      invite_many;
  std::function<void(const std::string& code, std::int64_t id)> revoke_invitation;
  std::function<void()> close_share_window;

  std::optional<std::string> status_line;    // the window's status line
  std::optional<std::string> student_message;  // its student section's message
};

void apply_share_action(ShareContext& ctx, const ShareAction& a);

}  // namespace client::rooms::share
