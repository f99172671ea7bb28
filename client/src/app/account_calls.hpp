#pragma once
// The account's calls that the application's other parts make: whether the user is signed in,
// the session's token, the start page's account actions, and what the account's steps are bound
// to when it is installed (made in account_calls.cpp). Only names: the account's state
// (account/account.hpp) is for the files that read or make it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"

namespace client::api {
struct Identity;
struct PendingInvitation;
}  // namespace client::api
namespace client::auth {
class AuthController;
}
namespace client::account {
struct Deps;
}

namespace client::app {

namespace account {
// What the account's steps read of the others and the queue they ask them through.
::client::account::Deps deps(PdfViewerApp& app);

bool signed_in(const PdfViewerApp& app);
const api::Identity* identity(const PdfViewerApp& app);
// The signed-in session's token, for the room and invitation requests that need it.
std::optional<std::string> session_token(const PdfViewerApp& app);
auth::AuthController& controller(PdfViewerApp& app);
// The controller, or none while the application has no account state.
auth::AuthController* find_controller(const PdfViewerApp& app);
// A scripted run with no account service to reach (the account's steps do nothing).
bool offline(const PdfViewerApp& app);
// Whether the live watch of invitations runs: for the rooms' polls, without the controller's
// header. (The invitations, the recent rooms and the hosted workshops are asked of the service
// again by the commands the account carries out.)
bool invitations_watched(PdfViewerApp& app);
// Whether the service keeps the account's list of recent rooms (asked for on the start page).
bool rooms_served(PdfViewerApp& app);
// The invitations waiting for the signed-in user, as the service last listed them.
const std::vector<api::PendingInvitation>& pending_invitations(PdfViewerApp& app);

// The room window's requests to the account service: a room's invitations sent (user names as
// annotators and as viewers) and one withdrawn.
void invite_many(PdfViewerApp& app, const std::string& code, const std::optional<std::string>& room_name,
                 std::vector<std::string> annotators, std::vector<std::string> viewers);
void revoke_invitation(PdfViewerApp& app, const std::string& code, std::int64_t id);
// The account's recent rooms on the service, when signed in: a room archived or taken out of the
// archive. (A room joined or hosted is sent by PdfViewerApp::push_recent_room.)
void archive_recent_room(PdfViewerApp& app, const std::string& code, bool archived);
// Who may join a hosted room: only those invited, and whether its code lets them view only.
void set_room_access(PdfViewerApp& app, const std::string& code, bool invite_only, bool read_only_code,
                     const std::optional<std::string>& room_name);

// The start page's account actions.
void open_sign_in(PdfViewerApp& app);
// The account controller's first exchange of recent rooms after a sign-in (its once-flag, the
// history's rooms sent when they are this account's, then the account's rooms asked for).
void sync_recent_rooms_once(PdfViewerApp& app);
void request_sign_out(PdfViewerApp& app);
// Accepts (joining the room the service names) or declines an invitation, in the frame.
void answer_invitation(PdfViewerApp& app, std::int64_t id, bool accept);
// Deletes a room on the service (signed in only); the recent rooms come back from the answer.
bool delete_room_for_everyone(PdfViewerApp& app, const std::string& code);


}  // namespace account

}  // namespace client::app
