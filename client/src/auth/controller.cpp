#include "client/src/auth/controller.hpp"

#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "base/src/diag.hpp"
#include "base/src/utf8.hpp"
#include "client/src/auth/browser.hpp"

namespace client::auth {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The stream thread looks at its stop flag after the sleep, so a plain sleep is enough.
void plain_sleep(std::chrono::milliseconds d, const std::atomic<bool>&) { std::this_thread::sleep_for(d); }

}  // namespace

AuthServices AuthServices::system() {
  AuthServices s;
  s.open_browser = open_in_browser;
  s.sleep = plain_sleep;
  return s;
}

AuthController::AuthController(AuthServices services) : services_(std::move(services)) {
  auto [tx, rx] = base::channel<AuthEvent>();
  events_tx_ = std::move(tx);
  events_rx_ = std::move(rx);
  if (!services_.http) services_.http = api::curl_transport();
  if (!services_.now) services_.now = [] { return Clock::now(); };
  if (!services_.sleep) services_.sleep = plain_sleep;
  if (!services_.open_browser) services_.open_browser = open_in_browser;
  profile_editor_opener = [http = services_.http,
                           open = services_.open_browser](const std::string& token) -> AuthEvent {
    auto url = api::create_profile_handoff_url(api::client(http), token);
    if (!url) return event::ProfileEditorFailed{url.error()};
    auto opened = open(*url);
    if (!opened) return event::ProfileEditorFailed{fmt::format("Could not open your browser: {}", opened.error())};
    return event::ProfileEditorOpened{};
  };
}

api::Client AuthController::api_client() const { return api::client(services_.http); }

const Identity* AuthController::identity() const {
  if (const auto* s = std::get_if<state::SignedIn>(&state)) return &s->identity;
  return nullptr;
}

std::optional<std::string> AuthController::token() const {
  if (const auto* id = identity()) return id->token;
  return std::nullopt;
}

void AuthController::spawn(Repaint repaint, std::function<std::vector<AuthEvent>(const api::Client&)> work,
                           bool repaint_when_empty) {
  auto tx = events_tx_;
  auto http = services_.http;
  try {
    workers_->spawn([tx, http, repaint, work = std::move(work), repaint_when_empty] {
      auto events = work(api::client(http));
      bool any = !events.empty();
      for (auto& e : events) tx.send(std::move(e));
      if (any || repaint_when_empty) repaint.request_repaint();
    });
  } catch (const std::system_error& e) {
    // No thread could be started: the request produces no event.
    base::diag_err("auth", fmt::format("could not start a request: {}", e.what()));
  }
}

// --- drain -----------------------------------------------------------------------------------

AuthController::~AuthController() {
  if (workers_) stop_watch();
}

void AuthController::stop_watch() {
  if (invitation_watch) {
    invitation_watch->halt();
    invitation_watch.reset();
  }
}

void AuthController::apply_signed_out() {
  state = state::SignedOut{};
  invitations.clear();
  recent_rooms = std::vector<api::RemoteRecentRoom>{};
  recent_rooms_synced = false;
  room_library = api::RoomLibrary{};
  stop_watch();
}

void AuthController::apply(AuthEvent ev, DrainResult& out) {
  const Instant now = services_.now();
  std::visit(Overloaded{
                 [&](event::SignedIn& e) {
                   state = state::SignedIn{std::move(e.identity)};
                   out.changed = true;
                 },
                 [&](event::SignInFailed& e) { state = state::Failed{std::move(e.sentence)}; },
                 [&](event::VerificationRequired& e) {
                   state = state::AwaitingVerification{std::move(e.email), 60};
                   verification_sent_at = now;
                 },
                 [&](event::VerificationResent&) { verification_sent_at = now; },
                 [&](event::ResetCodeSent& e) {
                   state = state::PasswordReset{std::move(e.email), std::nullopt, 60, false};
                   reset_code_sent_at = now;
                 },
                 [&](event::ResetCodeResent&) {
                   reset_code_sent_at = now;
                   if (auto* r = std::get_if<state::PasswordReset>(&state)) r->error.reset();
                 },
                 [&](event::ResetFailed& e) {
                   if (auto* r = std::get_if<state::PasswordReset>(&state)) {
                     r->error = std::move(e.sentence);
                     r->submitting = false;
                   }
                 },
                 [&](event::SignedOut&) { apply_signed_out(); },
                 [&](event::IdentityRefreshed& e) {
                   // A refresh started before a sign-out (or before another account signed in)
                   // answers for a session that is over; it must not bring that session back.
                   const auto* s = std::get_if<state::SignedIn>(&state);
                   if (!s || s->identity.token != e.for_token) return;
                   state = state::SignedIn{std::move(e.identity)};
                 },
                 [&](event::ProfileEditorOpened&) {
                   busy = false;
                   notice = "Your profile editor is open in your browser.";
                   notice_is_error = false;
                 },
                 [&](event::ProfileEditorFailed& e) {
                   busy = false;
                   notice = std::move(e.sentence);
                   notice_is_error = true;
                 },
                 [&](event::ProvidersLoaded& e) { providers = e.providers; },
                 [&](event::InvitationsLoaded& e) {
                   invitations = std::move(e.invitations);
                   ++invitation_loads;
                 },
                 [&](event::InvitationWatchEnded&) {
                   invitation_stream_supported = false;
                   stop_watch();
                 },
                 [&](event::InvitesSent& e) { out.frame_events.emplace_back(std::move(e)); },
                 [&](event::RoomInvitationsLoaded& e) { out.frame_events.emplace_back(std::move(e)); },
                 [&](event::RoomAccessFailed& e) { out.frame_events.emplace_back(std::move(e)); },
                 [&](event::WorkshopsLoaded& e) {
                   if (!e.error) hosting_workshops = std::move(e.workshops);
                   hosting_workshops_error = std::move(e.error);
                   ++workshops_answers;
                 },
                 [&](event::RecentRoomsLoaded& e) { recent_rooms = std::move(e.rooms); },
                 [&](event::RecentRoomsUnsupported&) { server_syncs_rooms = false; },
                 [&](event::DeletionCodeRequested& e) {
                   busy = false;
                   notice.reset();
                   if (std::holds_alternative<api::DeletionByCode>(e.method)) deletion_code_sent_at = now;
                   deletion_method = std::move(e.method);
                 },
                 [&](event::DeletionCodeVerified&) {
                   busy = false;
                   notice.reset();
                   deletion_verified = true;
                 },
                 [&](event::AccountDeleted& e) {
                   busy = false;
                   notice.reset();
                   deletion_summary = std::move(e.summary);
                   account_deleted = true;
                 },
                 [&](event::UsernameSet& e) {
                   username_busy = false;
                   username_error.reset();
                   if (auto* s = std::get_if<state::SignedIn>(&state)) {
                     s->identity.username = std::move(e.username);
                     s->identity.needs_username = false;
                   }
                   out.changed = true;
                 },
                 [&](event::UsernameFailed& e) {
                   username_busy = false;
                   username_error = std::move(e.sentence);
                 },
                 [&](event::AccountActionFailed& e) {
                   busy = false;
                   notice = std::move(e.sentence);
                   notice_is_error = true;
                 },
                 [&](event::RoomLibraryLoaded& e) { adopt_room_library(e.seq, std::move(e.outcome)); },
                 [&](event::RoomInfoSaved& e) { adopt_room_info(e.room_code, std::move(e.outcome)); },
             },
             ev);
}

DrainResult AuthController::drain() {
  DrainResult out;
  while (true) {
    auto received = events_rx_.try_recv();
    if (!received) break;
    apply(std::move(*received), out);
  }
  return out;
}

std::vector<FrameEvent> AuthController::take_late_events(const Repaint& repaint) {
  std::vector<AuthEvent> back;
  DrainResult applied;
  while (true) {
    auto received = events_rx_.try_recv();
    if (!received) break;
    AuthEvent& e = *received;
    if (std::holds_alternative<event::InvitationsLoaded>(e) || std::holds_alternative<event::WorkshopsLoaded>(e) ||
        std::holds_alternative<event::RecentRoomsLoaded>(e) || std::holds_alternative<event::InvitesSent>(e) ||
        std::holds_alternative<event::RoomInvitationsLoaded>(e) || std::holds_alternative<event::RoomAccessFailed>(e)) {
      apply(std::move(e), applied);
    } else {
      back.push_back(std::move(e));
    }
  }
  for (auto& e : back) events_tx_.send(std::move(e));
  if (!back.empty()) repaint.request_repaint();
  return std::move(applied.frame_events);
}

void AuthController::tick() {
  const Instant now = services_.now();
  if (const auto* s = std::get_if<state::SigningIn>(&state)) {
    if (now - s->started >= std::chrono::seconds(300)) {
      state = state::Failed{"That took too long. Try signing in again."};
      return;
    }
  }
  auto remaining = [&](const std::optional<Instant>& sent) -> std::uint64_t {
    if (!sent) return 0;
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(now - *sent).count();
    return secs >= 60 ? 0 : static_cast<std::uint64_t>(60 - std::max<std::int64_t>(secs, 0));
  };
  if (auto* a = std::get_if<state::AwaitingVerification>(&state)) {
    a->resend_after_secs = remaining(verification_sent_at);
  } else if (auto* r = std::get_if<state::PasswordReset>(&state)) {
    r->resend_after_secs = remaining(reset_code_sent_at);
  }
}

// --- session ---------------------------------------------------------------------------------

void AuthController::restore_session(std::unique_ptr<credentials::CredentialStore>& store, const Repaint& repaint,
                                     bool dev_persona_allowed) {
  fetch_providers(repaint);
  if (!dev_persona_allowed) {
    // The seeded persona exists only on test servers; the real service is never asked for it.
    if (const char* raw = std::getenv("ZORV_DEV_PERSONA"); raw && !api::trim_unicode(std::string(raw)).empty())
      base::diag_line("[auth] ZORV_DEV_PERSONA is ignored: test servers are not in use", base::DiagStream::Err);
  } else {
    if (const char* raw = std::getenv("ZORV_DEV_PERSONA")) {
      std::string value(raw);
      std::string persona = api::trim_unicode(value);
      if (base::utf8_valid(value) && !persona.empty()) {
        base::diag_line(fmt::format("[auth] ZORV_DEV_PERSONA={} — signing in as a seeded dev account", value),
                        base::DiagStream::Err);
        store = std::make_unique<credentials::MemoryStore>();
        begin_dev_sign_in(persona, repaint);
        return;
      }
    }
  }
  auto stored = store->load();
  if (!stored) return;
  Identity id;
  id.token = stored->token;
  id.email = stored->email;
  state = state::SignedIn{std::move(id)};
  refresh(repaint);
  refresh_invitations(repaint);
  start_invitation_watch(repaint);
}

void AuthController::refresh(Repaint repaint) {
  auto t = token();
  if (!t) return;
  spawn(
      repaint,
      [token = *t](const api::Client& c) -> std::vector<AuthEvent> {
        auto id = api::fetch_identity(c, token);
        if (id) return {event::IdentityRefreshed{std::move(*id), token}};
        if (id.error() == api::kSignedOut) return {event::SignedOut{}};
        return {};
      },
      false);
}

Result<void> AuthController::sign_out(credentials::CredentialStore& store, Repaint repaint) {
  auto cleared = store.clear();
  state = state::SignedOut{};
  invitations.clear();
  stop_watch();
  busy = false;
  notice.reset();
  account_deleted = false;
  deletion_summary.reset();
  deletion_method.reset();
  deletion_code_sent_at.reset();
  deletion_verified = false;
  username_busy = false;
  username_error.reset();
  recent_rooms = std::vector<api::RemoteRecentRoom>{};
  recent_rooms_synced = false;
  events_tx_.send(event::SignedOut{});
  repaint.request_repaint();
  if (!cleared) {
    notice = fmt::format(
        "You are signed out, but the saved session could not be removed from "
        "this computer ({}).",
        cleared.error());
    notice_is_error = true;
    return base::err(*notice);
  }
  return base::ok();
}

}  // namespace client::auth
