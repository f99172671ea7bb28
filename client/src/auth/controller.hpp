#pragma once
// The UI-side owner of what the account and room service tells the application. Every request
// copies what it needs, starts one worker thread and returns at once; the worker makes its calls,
// sends one event into the controller's channel, asks for a repaint and ends. The frame calls
// `drain` once per frame, which applies the events to the fields that the account screens read.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/channel.hpp"
#include "base/src/workers.hpp"
#include "client/src/api/account.hpp"
#include "client/src/api/deletion.hpp"
#include "client/src/api/http.hpp"
#include "client/src/api/room_records.hpp"
#include "client/src/api/rooms.hpp"
#include "client/src/credentials/credentials.hpp"
#include "platform/src/shell/app.hpp"

namespace client::auth {

using api::Identity;
using api::PendingInvitation;
using base::Result;
using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Repaint = platform::shell::RepaintHandle;

// --- sign-in state ---
namespace state {
struct SignedOut {
  bool operator==(const SignedOut&) const = default;
};
struct SigningIn {
  Instant started;
  bool operator==(const SigningIn&) const = default;
};
struct SignedIn {
  Identity identity;
  bool operator==(const SignedIn&) const = default;
};
struct Failed {
  std::string sentence;
  bool operator==(const Failed&) const = default;
};
struct AwaitingVerification {
  std::string email;
  std::uint64_t resend_after_secs = 60;
  bool operator==(const AwaitingVerification&) const = default;
};
struct PasswordReset {
  std::string email;
  std::optional<std::string> error;
  std::uint64_t resend_after_secs = 60;
  bool submitting = false;
  bool operator==(const PasswordReset&) const = default;
};
}  // namespace state
using AuthState = std::variant<state::SignedOut, state::SigningIn, state::SignedIn, state::Failed,
                               state::AwaitingVerification, state::PasswordReset>;

// --- events ---
struct InviteBatchResult {
  std::vector<std::pair<std::string, std::string>> failures;  // (username as typed, sentence)
  std::uint64_t sent = 0;
  bool operator==(const InviteBatchResult&) const = default;
};

namespace event {
struct SignedIn {
  Identity identity;
};
struct SignInFailed {
  std::string sentence;
};
struct VerificationRequired {
  std::string email;
};
struct VerificationResent {};
struct ResetCodeSent {
  std::string email;
};
struct ResetCodeResent {};
struct ResetFailed {
  std::string sentence;
};
struct SignedOut {};
struct IdentityRefreshed {
  Identity identity;
  std::string for_token;  // the session it refreshes: an answer for an ended session is dropped
};
struct ProfileEditorOpened {};
struct ProfileEditorFailed {
  std::string sentence;
};
struct ProvidersLoaded {
  api::Providers providers;
};
struct InvitationsLoaded {
  std::vector<PendingInvitation> invitations;
};
struct InvitationWatchEnded {};
struct InvitesSent {
  InviteBatchResult result;
};
struct RoomInvitationsLoaded {
  std::vector<api::SentInvite> invites;
};
struct WorkshopsLoaded {
  std::vector<api::HostingWorkshop> workshops;
};
struct RecentRoomsLoaded {
  std::vector<api::RemoteRecentRoom> rooms;
};
struct RecentRoomsUnsupported {};
struct RoomAccessFailed {
  std::string sentence;
};
struct DeletionCodeRequested {
  api::DeletionMethod method;
};
struct DeletionCodeVerified {};
struct AccountDeleted {
  std::vector<api::DeletionSummaryRow> summary;
};
struct UsernameSet {
  std::string username;
};
struct UsernameFailed {
  std::string sentence;
};
struct AccountActionFailed {
  std::string sentence;
};
struct RoomLibraryLoaded {
  Result<std::vector<api::RoomCard>> outcome;
  std::uint64_t seq;
};
struct RoomInfoSaved {
  std::string room_code;
  Result<api::RoomInfo> outcome;
};
}  // namespace event

using AuthEvent =
    std::variant<event::SignedIn, event::SignInFailed, event::VerificationRequired, event::VerificationResent,
                 event::ResetCodeSent, event::ResetCodeResent, event::ResetFailed, event::SignedOut,
                 event::IdentityRefreshed, event::ProfileEditorOpened, event::ProfileEditorFailed,
                 event::ProvidersLoaded, event::InvitationsLoaded, event::InvitationWatchEnded, event::InvitesSent,
                 event::RoomInvitationsLoaded, event::WorkshopsLoaded, event::RecentRoomsLoaded,
                 event::RecentRoomsUnsupported, event::RoomAccessFailed, event::DeletionCodeRequested,
                 event::DeletionCodeVerified, event::AccountDeleted, event::UsernameSet, event::UsernameFailed,
                 event::AccountActionFailed, event::RoomLibraryLoaded, event::RoomInfoSaved>;

// The workers' answers as lists of events, one function for every kind of event (event_lists.cpp).
// A list of the one event.
template <class E>
std::vector<AuthEvent> one_event(E e);
// A list of the two events, in this order.
template <class A, class B>
std::vector<AuthEvent> two_events(A first, B second);
// A list of the one event that `make` gives for `token`.
std::vector<AuthEvent> one_event_made(const std::function<AuthEvent(const std::string& token)>& make,
                                      const std::string& token);

// The events that belong to the frame (the room-share window), handed over by `drain`.
using FrameEvent = std::variant<event::InvitesSent, event::RoomInvitationsLoaded, event::RoomAccessFailed>;

struct DrainResult {
  bool changed = false;
  std::vector<FrameEvent> frame_events;
};

// The frame's second look at the channel, later in the frame than `drain`: the lists applied as
// `drain` applies them, the room-share window's events handed over in arrival order, and how many
// other events went back into the channel for the next frame's drain.
struct LatePass {
  std::vector<FrameEvent> frame_events;
  std::size_t sent_back = 0;
};

// The running invitation stream: the token it was started with and its stop flag.
struct InvitationWatch {
  std::string token;
  std::shared_ptr<std::atomic<bool>> stop;
  void halt() const { stop->store(true); }
};

// What the controller reaches outside itself; tests hand in fakes.
struct AuthServices {
  std::shared_ptr<const api::HttpTransport> http = api::curl_transport();
  // Opens an address in the user's web browser.
  std::function<Result<void>(const std::string& url)> open_browser;
  std::function<Instant()> now = [] { return Clock::now(); };
  // Sleeps the invitation stream's back-off; the stop flag may end it early.
  std::function<void(std::chrono::milliseconds, const std::atomic<bool>& stop)> sleep;
  // The browser sign-in's wait for the callback.
  std::chrono::seconds browser_timeout = std::chrono::seconds(300);
  static AuthServices system();
};

class AuthController {
 public:
  explicit AuthController(AuthServices services = AuthServices::system());
  // Stops the invitation watch and waits for every request still under way.
  ~AuthController();
  // A controller moved from has no workers and stops nothing.
  AuthController(AuthController&&) noexcept = default;
  AuthController& operator=(AuthController&&) = delete;
  static AuthController make_default() { return AuthController(); }

  // --- fields the account screens read ---
  AuthState state = state::SignedOut{};
  api::Providers providers;
  // The provider of the last browser sign-in; none before the first.
  std::optional<std::string> last_provider;
  std::optional<Instant> verification_sent_at;
  std::optional<Instant> reset_code_sent_at;
  std::vector<PendingInvitation> invitations;
  // How many answers to the invitations request have been applied.
  std::uint64_t invitation_loads = 0;
  std::optional<InvitationWatch> invitation_watch;
  bool invitation_stream_supported = true;
  std::optional<std::vector<api::RemoteRecentRoom>> recent_rooms;
  // How many answers to the recent rooms' requests have been applied.
  std::uint64_t recent_rooms_loads = 0;
  bool server_syncs_rooms = true;
  bool recent_rooms_synced = false;
  std::optional<std::vector<api::HostingWorkshop>> hosting_workshops;
  // The last workshops request's failure, and how many answers (lists or failures) have come.
  std::uint64_t workshops_answers = 0;
  api::RoomLibrary room_library;
  std::uint64_t room_library_seq = 0;
  // A room's info the server did not store (the room's code, and why), until the screens take it:
  // the room keeps the info it had, and the reason is told as a notice, not as a failed search.
  std::optional<std::pair<std::string, std::string>> room_info_refused;
  std::optional<std::string> notice;
  bool notice_is_error = false;
  bool busy = false;
  bool username_busy = false;
  std::optional<std::string> username_error;
  std::optional<api::DeletionMethod> deletion_method;
  std::optional<Instant> deletion_code_sent_at;
  bool deletion_verified = false;
  std::optional<std::vector<api::DeletionSummaryRow>> deletion_summary;
  bool account_deleted = false;
  // Run by the profile-editor worker with the token: opens the editor, gives the event to send.
  std::function<AuthEvent(const std::string& token)> profile_editor_opener;

  // --- the frame's side ---
  DrainResult drain();
  // What arrived since `drain`: the invitations, workshops and recent rooms applied, the
  // room-share window's events handed over; every other event is sent back into the channel, in
  // arrival order (one whose send fails is dropped).
  LatePass take_late_events();
  // The frame's rules that depend on the time: a sign-in running for 300 s fails, and the resend
  // countdowns are rewritten.
  void tick();
  // Restores a stored session at start, or signs in the developer persona of ZORV_DEV_PERSONA
  // while test servers are in use (then the store becomes an empty memory store).
  void restore_session(std::unique_ptr<credentials::CredentialStore>& store, const Repaint& repaint) {
    restore_session(store, repaint, api::no_default_servers());
  }
  void restore_session(std::unique_ptr<credentials::CredentialStore>& store, const Repaint& repaint,
                       bool dev_persona_allowed);
  const Identity* identity() const;
  bool signed_in() const { return identity() != nullptr; }

  // --- sign-in ---
  void begin_sign_in(std::string provider, Repaint repaint);
  void reopen_sign_in(Repaint repaint);
  void fetch_providers(Repaint repaint);
  void begin_dev_sign_in(std::string persona, Repaint repaint);
  void begin_email_sign_in(std::string email, std::string password, Repaint repaint);
  void begin_email_sign_up(std::string email, std::string username, std::string password, std::string confirmation,
                           Repaint repaint);
  void begin_email_verification(std::string email, std::string code, Repaint repaint);
  void begin_resend_verification(std::string email, Repaint repaint);
  void begin_forgot_password(std::string email, Repaint repaint);
  void begin_resend_password_reset(std::string email, Repaint repaint);
  void begin_reset_password(std::string email, std::string code, std::string new_password, std::string confirmation,
                            Repaint repaint);
  void cancel_password_reset();
  void refresh(Repaint repaint);
  // Clears the stored session first; gives the store's failure so the caller can tell the user
  // that the session is still saved on this machine.
  Result<void> sign_out(credentials::CredentialStore& store, Repaint repaint);

  // --- account ---
  void set_username(std::string name, Repaint repaint);
  void request_deletion_code(Repaint repaint);
  void verify_deletion_code(std::string code, Repaint repaint);
  void delete_account(api::DeletionConfirmation confirmation, Repaint repaint);
  void open_profile_editor(Repaint repaint);

  // --- rooms ---
  void record_recent_room(api::RemoteRecentRoom room, Repaint repaint);
  void refresh_recent_rooms(Repaint repaint);
  void backfill_recent_rooms(std::vector<api::RemoteRecentRoom> rooms, Repaint repaint);
  void archive_recent_room(std::string code, Repaint repaint);
  void unarchive_recent_room(std::string code, Repaint repaint);
  void delete_room(std::string code, Repaint repaint);
  void search_rooms(std::string query, Repaint repaint);
  void save_room_info(std::string code, api::RoomInfo info, Repaint repaint);
  void copy_room_info_from_score(std::string code, api::ScoreFields fields, Repaint repaint);
  void adopt_room_library(std::uint64_t seq, Result<std::vector<api::RoomCard>> outcome);
  void adopt_room_info(const std::string& code, Result<api::RoomInfo> outcome);
  void refresh_hosting_workshops(Repaint repaint);

  // --- invitations ---
  void invite_many(std::string code, std::optional<std::string> room_name, std::vector<std::string> annotators,
                   std::vector<std::string> viewers, Repaint repaint);
  void refresh_room_invitations(std::string code, Repaint repaint);
  void revoke_invitation(std::string code, std::int64_t id, Repaint repaint);
  void set_room_access(std::string code, bool invite_only, bool read_only_code, std::optional<std::string> room_name,
                       Repaint repaint);
  void refresh_invitations(Repaint repaint);
  // On the UI thread, with the signed-in token: the room code to join, or a sentence.
  Result<std::string> accept_invitation(std::int64_t id);
  // Removes the invitation from the list whatever the service says, and gives its answer.
  Result<void> decline_invitation(std::int64_t id);
  void start_invitation_watch(Repaint repaint);

  const AuthServices& services() const { return services_; }
  // (Defined in controller.cpp.)
  base::Sender<AuthEvent> sender() const;
  // A client for the service with this controller's transport.
  api::Client api_client() const;

 private:
  // Starts one worker with a sender; `work` gives the events to send.
  void spawn(Repaint repaint, std::function<std::vector<AuthEvent>(const api::Client&)> work,
             bool repaint_when_empty = true);
  // The worker body of every recent-room request (signed in, and only while the service syncs).
  void recent_rooms_call(
      Repaint repaint,
      std::function<Result<std::vector<api::RemoteRecentRoom>>(const api::Client&, const std::string& token)> call);
  void apply(AuthEvent ev, DrainResult& out);
  void apply_signed_out();
  void stop_watch();
  std::optional<std::string> token() const;

  AuthServices services_;
  base::Sender<AuthEvent> events_tx_;
  base::Receiver<AuthEvent> events_rx_;
  // The requests and the invitation watch. Last, so that they end before the rest goes.
  std::unique_ptr<base::Workers> workers_ = std::make_unique<base::Workers>();
};

}  // namespace client::auth
