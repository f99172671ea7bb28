#pragma once
// The account in the window: the account controller and the store that keeps its session, the
// sign-in screen, what happens once the user is signed in (the session is stored, the user name
// setting follows the account, invitations and recent rooms start), answering invitations and
// signing out. Other modules ask here whether the user is signed in and for the session token.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/result.hpp"
#include "client/src/api/account.hpp"
#include "client/src/history/history_item.hpp"
#include "client/src/app/frame_step.hpp"
#include "client/src/theme/shapes.hpp"
#include "platform/src/shell/app.hpp"

namespace client::auth {
class AuthController;
}
namespace client::credentials {
class CredentialStore;
}

namespace client::app {

struct SettingsWindow;

// The sign-in screen's form and where the last frame drew its controls.
struct SignInForm {
  std::string email;
  std::string password;
};
struct SignInLayout {
  theme::Rect google, apple, email_sign_in, reopen_browser, close;
  std::vector<std::string> texts;  // every sentence drawn, in order
};

// What a worker answered for an invitation: the room to join, or the sentence of its failure.
struct InvitationAnswer {
  std::int64_t id = 0;
  bool accepted = false;
  base::Result<std::string> outcome = std::string();
};

struct AccountState {
  std::unique_ptr<auth::AuthController> auth;
  std::unique_ptr<credentials::CredentialStore> store;
  // Set by the first frame that reaches the account steps.
  bool started = false;
  bool restore_done = false;
  // A scripted run with no account service to reach: the account steps do nothing.
  bool offline = false;
  // Whether the last frame ended signed in (a change to signed in runs the sign-in steps once).
  bool was_signed_in = false;
  bool sign_in_open = false;
  std::optional<std::string> sign_in_message;
  SignInForm form;
  SignInLayout sign_in_layout;
  bool sign_out_requested = false;
  // The answers to invitations on their way, and their workers' channel.
  base::Sender<InvitationAnswer> answers_tx;
  base::Receiver<InvitationAnswer> answers_rx;
  std::unique_ptr<SettingsWindow> settings;
  // The account's rooms as last put on the start page.
  std::optional<std::vector<history::RemoteRecentRoom>> rooms_shown;

  AccountState();
  ~AccountState();
};

namespace account {
bool signed_in(const PdfViewerApp& app);
const api::Identity* identity(const PdfViewerApp& app);
// The signed-in session's token, for the room and invitation requests that need it.
std::optional<std::string> session_token(const PdfViewerApp& app);
auth::AuthController& controller(PdfViewerApp& app);

// The start page's account actions.
void open_sign_in(PdfViewerApp& app);
void request_sign_out(PdfViewerApp& app);
// Accepting or declining runs on a worker; the answer is carried out by `account_step`.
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
}  // namespace account

}  // namespace client::app
