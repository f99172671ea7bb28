#pragma once
// The account's calls that other modules make: whether the user is signed in, the session's
// token, the start page's account actions and the frame steps. Only names: the account's state
// (account.hpp) is for the files that read or make it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/frame/frame_step.hpp"

namespace client::api {
struct Identity;
struct PendingInvitation;
}  // namespace client::api
namespace client::auth {
class AuthController;
}

namespace client::app {

namespace account {
// The sentence shown under the password fields, by the sign-up rules once both are typed, or none.
std::optional<std::string> password_problem_text(std::string_view password, std::string_view confirmation);

bool signed_in(const PdfViewerApp& app);
const api::Identity* identity(const PdfViewerApp& app);
// The signed-in session's token, for the room and invitation requests that need it.
std::optional<std::string> session_token(const PdfViewerApp& app);
auth::AuthController& controller(PdfViewerApp& app);
// The controller, or none while the application has no account state.
auth::AuthController* find_controller(const PdfViewerApp& app);
// A scripted run with no account service to reach (the account's steps do nothing).
bool offline(const PdfViewerApp& app);
// The invitations and the recent rooms asked of the service again, and whether the live watch of
// invitations runs: for the rooms' polls, without the controller's header.
void refresh_invitations(PdfViewerApp& app);
void refresh_recent_rooms(PdfViewerApp& app);
bool invitations_watched(PdfViewerApp& app);
// The invitations waiting for the signed-in user, as the service last listed them.
const std::vector<api::PendingInvitation>& pending_invitations(PdfViewerApp& app);
// The teacher's roster of students: asked for once while signed in (the library's step asks for
// it on the account's first frames), and asked for again by the next account to sign in.
void load_roster_once(PdfViewerApp& app);
void forget_roster(PdfViewerApp& app);

// The room window's requests to the account service: a room's invitations sent (user names as
// annotators and as viewers) and one withdrawn, and the workshops the user hosts asked for again.
void invite_many(PdfViewerApp& app, const std::string& code, const std::optional<std::string>& room_name,
                 std::vector<std::string> annotators, std::vector<std::string> viewers);
void revoke_invitation(PdfViewerApp& app, const std::string& code, std::int64_t id);
void refresh_hosting_workshops(PdfViewerApp& app);
// The favourite tools and the symbol overrides kept in step with the account's copies on the
// service (each frame, after the moderation windows).
void sync_with_account(PdfViewerApp& app);

// The account's recent rooms on the service, when signed in: a room archived or taken out of the
// archive. (A room joined or hosted is sent by rooms::push_recent_room.)
void archive_recent_room(PdfViewerApp& app, const std::string& code, bool archived);
// Who may join a hosted room: only those invited, and whether its code lets them view only.
void set_room_access(PdfViewerApp& app, const std::string& code, bool invite_only, bool read_only_code,
                     const std::optional<std::string>& room_name);

// The start page's account actions.
void open_sign_in(PdfViewerApp& app);
void request_sign_out(PdfViewerApp& app);
// Accepts (joining the room the service names) or declines an invitation, in the frame.
void answer_invitation(PdfViewerApp& app, std::int64_t id, bool accept);
// Deletes a room on the service (signed in only); the recent rooms come back from the answer.
bool delete_room_for_everyone(PdfViewerApp& app, const std::string& code);

// Frame steps. `account_step`: once, the stored session is restored (or the test persona signed
// in); every frame the controller's events are applied, the sign-in time-out checked, and a
// change to signed in stores the session, renames the user and starts invitations and recent
// rooms; invitation answers are carried out. `sign_in_screen` draws the screen while it is open.
// `finish_sign_out` signs out when asked to in this frame.
void account_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void sign_in_screen(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void finish_sign_out(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
// Frame step over the board or the start page: the invitation banner, then the user-name prompt
// while the account has no user name, or the summary of a deleted account; the first-run
// instrument screen until the user picks or skips; and, once signed in on the start page, the
// teacher's roster is loaded.
void account_screens(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
}  // namespace account

}  // namespace client::app
