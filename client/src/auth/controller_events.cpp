// The controller's side of its event channel: the controller made with it, the workers that send
// their answers through it, and the sign-out that sends one itself. Apart from the rest of the
// controller (controller.cpp), as only these move events into the channel.
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/src/diag.hpp"
#include "client/src/auth/browser.hpp"
#include "client/src/auth/controller.hpp"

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
      return AuthEvent(std::in_place_type<Failed>,
                       Failed{fmt::format("Could not open your browser: {}", opened.error())});
    return AuthEvent(std::in_place_type<event::ProfileEditorOpened>);
  };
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
