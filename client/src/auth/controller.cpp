#include "client/src/auth/controller.hpp"

#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "base/src/diag.hpp"
#include "base/src/utf8.hpp"
#include "client/src/auth/browser.hpp"

namespace client::auth {

namespace {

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
    using Failed = event::ProfileEditorFailed;
    if (!url) return AuthEvent(std::in_place_type<Failed>, Failed{url.error()});
    auto opened = open(*url);
    if (!opened)
      return AuthEvent(std::in_place_type<Failed>, Failed{fmt::format("Could not open your browser: {}", opened.error())});
    return AuthEvent(std::in_place_type<event::ProfileEditorOpened>);
  };
}

base::Sender<AuthEvent> AuthController::sender() const { return events_tx_; }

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

// --- the watch and the signed-out state ------------------------------------------------------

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
        if (id) return one_event(event::IdentityRefreshed{std::move(*id), token});
        if (id.error() == api::kSignedOut) return one_event(event::SignedOut{});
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
  events_tx_.send(AuthEvent(std::in_place_type<event::SignedOut>));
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
