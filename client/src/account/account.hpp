#pragma once
// The account in the window: the account controller and the store that keeps its session, the
// sign-in screen, what happens once the user is signed in (the session is stored, the user name
// setting follows the account, invitations and recent rooms start), answering invitations and
// signing out. The application's other parts ask whether the user is signed in and for the
// session token through app/account_calls.hpp, without this state.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <string>
#include <variant>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/result.hpp"
#include "client/src/api/account.hpp"
#include "client/src/api/deletion.hpp"
#include "client/src/auth/account_inputs.hpp"
#include "client/src/history/history_item.hpp"
#include "client/src/document_actions/overrides_sync.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/start_page/invitation_cards.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/ui/onboarding/instrument_welcome.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"
#include "platform/src/shell/app.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/account/settings_window.hpp"

namespace client::auth {
class AuthController;
struct AuthServices;
}
namespace client::credentials {
class CredentialStore;
}
namespace client::history {
class HistoryManager;
}
namespace base {
class Workers;
}

namespace client::account {

namespace commands = ::client::frame::commands;
using ::client::auth::AccountInputs;

// The sign-in screen's form and where the last frame drew its controls.
// `identifier` is an e-mail or a user name when logging in, an e-mail when signing up or
// recovering; `password` is also the new password of a reset.
struct EmailFormState {
  std::string identifier;
  std::string username;
  std::string password;
  std::string confirm;
  std::string code;
  bool sign_up = false;
  bool forgot = false;
};
// What one frame of the sign-in screen asks for; the frame loop carries it out.
namespace sign_in_choice {
struct Google {};
struct Apple {};
struct EmailLogin {
  std::string identifier, password;
};
struct EmailSignUp {
  std::string email, username, password, confirmation;
};
struct VerifyCode {
  std::string email, code;
};
struct ResendVerification {
  std::string email;
};
struct ForgotPassword {};
struct SendRecoveryCode {
  std::string email;
};
struct ResendRecoveryCode {
  std::string email;
};
struct ResetPassword {
  std::string email, code, password, confirmation;
};
struct BackToLogIn {};
struct Close {};
struct ReopenBrowser {};
}  // namespace sign_in_choice
using SignInChoice =
    std::variant<sign_in_choice::Google, sign_in_choice::Apple, sign_in_choice::EmailLogin, sign_in_choice::EmailSignUp,
                 sign_in_choice::VerifyCode, sign_in_choice::ResendVerification, sign_in_choice::ForgotPassword,
                 sign_in_choice::SendRecoveryCode, sign_in_choice::ResendRecoveryCode, sign_in_choice::ResetPassword,
                 sign_in_choice::BackToLogIn, sign_in_choice::Close,
                 sign_in_choice::ReopenBrowser>;

// The providers the service offers, and whether a browser sign-in was ever started (only then
// can the waiting panel open its link again).
struct SignInFlags {
  bool google = true, apple = false, provider_chosen = false;
};

struct SignInLayout {
  theme::Rect google, apple, email_sign_in, reopen_browser, close;
  theme::Rect forgot, flip_mode, verify, resend, send_recovery, reset_password, back;
  std::vector<std::string> texts;  // every sentence drawn, in order
  std::vector<theme::Rect> password_fields;  // in order
};

// The screens over the window once signed in: the invitation banner, the user-name prompt and the
// summary of a deleted account.
struct AccountScreensLayout {
  start_page::BannerRects banner;
  theme::Rect username_field, username_save, username_sign_out;
  bool username_save_enabled = false, username_problem_shown = false;
  theme::Rect summary_close;
  // The first-run instrument screen.
  ui::instrument_welcome::WelcomeLayout welcome;
  std::vector<std::string> texts;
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
  EmailFormState form;
  SignInLayout sign_in_layout;
  bool sign_out_requested = false;
  std::unique_ptr<SettingsWindow> settings;
  // The newest invitation that arrived while signed in, shown as a banner until answered, and the
  // invitations already seen (those present at sign-in are seen without a banner).
  std::optional<api::PendingInvitation> banner;
  // The banner's answer (the invitation's id, and whether it was accepted), carried out after the
  // screens of the frame that took it.
  std::optional<std::pair<std::int64_t, bool>> banner_answer;
  std::set<std::uint64_t> seen_invitations;
  bool invitations_primed = false;
  std::optional<std::uint64_t> invitation_loads_at_sign_in;
  // The user-name prompt's text, seeded once from the account.
  std::string username_typed;
  std::optional<std::string> username_seeded_for;
  // The summary of a deleted account: shown until closed, then the user is signed out.
  std::optional<std::vector<api::DeletionSummaryRow>> deletion_summary;
  AccountScreensLayout screens_layout;
  // The symbol overrides kept in step with the account's copy on the service, with the answer of
  // the request on its way.
  document_actions::OverridesSync overrides;

  // With the services of its account controller (the transport its requests go through).
  explicit AccountState(auth::AuthServices services);
  ~AccountState();
};

// The user-name prompt's memory: what is typed, and the account it was last filled from.
struct UsernamePromptState {
  std::string typed_name;
  std::optional<std::string> seeded_for;
  // Fills the typed name from the account's user name once per account (by its e-mail).
  void seed(const api::Identity& identity);
};
namespace username_prompt {
struct Submit {
  std::string name;
};
struct SignOut {};
}  // namespace username_prompt
using UsernamePromptResult = std::variant<std::monostate, username_prompt::Submit, username_prompt::SignOut>;

// The line under the user-name field: the service's refusal, else none for a blank name, else the
// rule when the name breaks it.
std::optional<std::string> username_problem(std::string_view typed, const std::optional<std::string>& server_error);
// One frame of the prompt: a name to submit (normalised), a sign-out, or nothing yet.
UsernamePromptResult render_username_prompt(UsernamePromptState& state, bool busy,
                                            const std::optional<std::string>& server_error,
                                            AccountScreensLayout& layout);
// Which invitations are new since the last call: ids no longer pending are forgotten (so one
// withdrawn and sent again counts as new); on the first load everything pending is taken as seen.
template <class Invitation>
std::vector<Invitation> newly_arrived(std::set<std::uint64_t>& seen, const std::vector<Invitation>& pending,
                                      bool first_load) {
  std::set<std::uint64_t> current;
  for (const auto& inv : pending) current.insert(inv.id);
  for (auto it = seen.begin(); it != seen.end();) it = current.count(*it) ? std::next(it) : seen.erase(it);
  if (first_load) {
    seen.insert(current.begin(), current.end());
    return {};
  }
  std::vector<Invitation> out;
  for (const auto& inv : pending) {
    if (seen.insert(inv.id).second) out.push_back(inv);
  }
  return out;
}

// The sentence shown under the password fields, by the sign-up rules once both are typed, or none.
std::optional<std::string> password_problem_text(std::string_view password, std::string_view confirmation);

// The account's steps over its own state, handed what they read of the others and the queue of
// what they ask of them. `account_step`: once, the stored session is restored (or the test
// persona signed in); every frame the controller's events are applied, the sign-in time-out
// checked, and a change to signed in stores the session, renames the user and starts invitations
// and recent rooms. `sign_in_screen` draws the screen while it is open. `account_screens`: the
// first-run instrument screen until the user picks or skips, then the invitation banner; and,
// once signed in on the start page, the teacher's roster is loaded. `account_state_screens`,
// after the late answers: a deleted account's summary, or the user-name prompt while the account
// has no user name. `answer_banner`, after the sign-out: the banner's accept or decline is
// carried out. `account_answers`, later in the
// frame: what reached the controller since its events were applied (the lists, the room-share
// window's answers; the rest goes back for the next frame), then the lists the controller holds
// are handed on: the hosted workshops to the room-share window, the recent rooms to the settings.
// `finish_sign_out` signs out when asked to in this frame.
void account_step(AccountState& a, const AccountInputs& in, commands::Commands& out, platform::shell::Frame& f);
void account_answers(AccountState& a, const AccountInputs& in, platform::shell::Frame& f);
void sign_in_screen(AccountState& a, const AccountInputs& in, commands::Commands& out, platform::shell::Frame& f);
void account_screens(AccountState& a, const AccountInputs& in, commands::Commands& out, platform::shell::Frame& f);
// After the account's events are applied: each invitation not seen before gets its desktop notice
// and the newest becomes the banner's (those of the first list after a sign-in are taken as seen).
void announce_invitations(AccountState& a, const AccountInputs& in);
void account_state_screens(AccountState& a, const AccountInputs& in, platform::shell::Frame& f);
void answer_banner(AccountState& a, commands::Commands& out);
void finish_sign_out(AccountState& a, const AccountInputs& in, commands::Commands& out, platform::shell::Frame& f);
void open_sign_in(AccountState& a);
// The account's rooms: once per sign-in the rooms this machine keeps go to the service, which
// merges them with the account's and answers with the whole list (rooms kept here for another
// account are dropped first, and an empty list is sent); then the account's room library is
// asked for with an empty query. Done once, nothing more is asked here (the recent rooms' own
// timer asks for the list again); nothing while signed out.
void sync_recent_rooms_once(AccountState& a, const AccountInputs& in);
// Declines an invitation, or accepts it and queues the join of the room the service names.
void answer_invitation(AccountState& a, commands::Commands& out, std::int64_t id, bool accept);

// What the account's steps ask of the others; every call is implemented by the application.
class Host {
 public:
  virtual ~Host() = default;
  // The read views of the others, gathered each time a step runs.
  virtual AccountInputs inputs() const = 0;
  virtual SettingsWindowInputs settings_inputs() const = 0;
  // Carries out at once what a step queued from a position on, in the frame that asked.
  virtual void carry_out_asked(std::size_t from) const = 0;
  // The handle the service's answers wake the window with.
  virtual platform::shell::RepaintHandle repaint() const = 0;
  // The settings the account's favourites and overrides are kept in step with (none until the
  // application has read them).
  virtual history::HistoryManager* settings() const = 0;
  // The application's operations on an account's symbol overrides that the sync reads and
  // hands the service's answers to (each saves the settings it changed).
  virtual document_actions::LocalOverrides local_overrides_of(const std::string& account) const = 0;
  virtual document_actions::SyncPlan apply_remote_overrides(const std::string& account,
                                                            const document_actions::RemoteOverridesCopy& remote) const = 0;
  virtual void finish_overrides_save(const std::string& account,
                                     const document_actions::RemoteOverridesCopy& remote) const = 0;
};

// The symbol overrides of the settings kept in step with the account's copy on the service
// through the host's operations, their requests run on `workers` (the favourite tools keep their
// own sync, in the application).
void sync_with_account(AccountState& a, const Host& host, base::Workers& workers);

// What the account's steps are bound to when it is installed: the host, the application's
// command queue, and the workers that carry the exchanges with the service.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
  commands::Commands* queue = nullptr;
  base::Workers* workers = nullptr;
};

// Fills the account's slots: "account", "account settings", "sign-in screen", "account screens",
// "sign-out" and "account sync"; and carries out, at once when they are asked for, the requests to the account
// service that the others ask for (RefreshInvitations, RefreshRecentRooms,
// RefreshHostingWorkshops, SearchRooms, SaveRoomInfo).
void install(AccountState& a, const Deps& deps, frame::Registry& slots);

}  // namespace client::account
