#pragma once
// The room-share window's actions as the window reports them, apart from what carries them out
// (share_actions.hpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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
// The request as the window listed it: whose, and the name it gave.
struct AcceptRequest {
  std::string user_id;
  std::string name;
};
// The request at this position of the queue, as the window listed it.
struct DismissRequest {
  std::size_t position = 0;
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
// The heading's close button.
struct Close {};
}  // namespace action

using RoomShareAction =
    std::variant<action::Confirm, action::InviteMore, action::Revoke, action::CopyCode, action::CopyLink,
                 action::SetPresenter, action::StopPresenting, action::ToggleFollow, action::AcceptRequest,
                 action::DismissRequest, action::RequestToPresent, action::AddStudent, action::SendRecap,
                 action::ReportUser, action::ReportRoom, action::Block, action::Unblock, action::Close>;

}  // namespace client::rooms::share
