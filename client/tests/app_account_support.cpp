// The account tests' window: the parts that reach into the application's subsystems.
#include "client/tests/app_account_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"

#include "client/src/app/rooms_calls.hpp"
#include "client/src/history/history.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/test_driver/test_session.hpp"

namespace client::app::testing_support {

// Builds a real application inside the test harness and drives it by clicks and frames, while
// settings and identities are read or set straight in its subsystems. The constructor must finish
// before any other member runs, since they all go through the app pointer it sets. The free
// functions below do the same for an application they are handed.
AccountWindow::AccountWindow() : AccountWindow(AppServices::offline()) {}

AccountWindow::AccountWindow(AppServices services) {
  holder = h.create([&](platform::shell::CreationContext& ctx) {
    // The time outside frames is this window's: the polls are stamped on it as the object is built.
    services.clock = [repaint = ctx.repaint] { return repaint.now(); };
    // The clock has to be set before this move, which hands the services over to the application.
    return std::unique_ptr<platform::shell::App>(
        PdfViewerApp::with_session(test_driver::TestSession::new_(), std::move(services)));
  });
  // The cast holds because the callback above makes a PdfViewerApp; holder keeps the ownership and
  // app only points into it.
  app = static_cast<PdfViewerApp*>(holder.get());
  app->headless = true;
  app->room->server_url = "ws://127.0.0.1:9/";  // nothing listens: a room is never reached
  // A scripted run stays off the account service; this window's service is the scripted one.
  app->rooms->students->network = true;
}

// The service's answers must be scripted before this call. Frames run first because the click aims
// at the button's place in the start page's layout. A failed assertion leaves only this function,
// so the calling test carries on.
void AccountWindow::sign_in() {
  frames();
  click(app->start->layout.sign_in);
  app->account->form = {"ann@example.com", "hunter22"};
  click(app->account->sign_in_layout.email_sign_in);
  ASSERT_TRUE(frames_until([&] { return contains(app->start->layout.texts, "Signed in as ann@example.com"); }));
}

namespace {

// The values are matched by position, so their order must follow the fields of InstrumentSettings.
AccountWindow::InstrumentSettings instrument_settings_of(const history::HistoryConfig& c) {
  return {c.instrument_onboarding_seen, c.instrument_profile, c.show_favorites_toolbar, c.show_guitar_toolbar};
}

}  // namespace

void AccountWindow::set_instrument_settings(const InstrumentSettings& s) {
  auto& c = app->history->config;
  c.instrument_onboarding_seen = s.onboarding_seen;
  c.instrument_profile = s.profile;
  c.show_favorites_toolbar = s.show_favorites_toolbar;
  c.show_guitar_toolbar = s.show_guitar_toolbar;
  // Comes after the four writes, since the toolbars are restored from what the config then holds.
  app->restore_toolbars_from_config();
}

AccountWindow::InstrumentSettings AccountWindow::instrument_settings() const {
  return instrument_settings_of(app->history->config);
}

AccountWindow::InstrumentSettings AccountWindow::saved_instrument_settings() const {
  // A second manager reads the session's history.json, so the result shows what reached the disk,
  // not the running application's memory.
  return instrument_settings_of(history::HistoryManager::at(app->test_session->dir() / "history.json").config);
}

}  // namespace client::app::testing_support

namespace client::app::rooms_start_support {

void sign_in_as(PdfViewerApp& app, const api::Identity& id) { app.account->auth->state = auth::state::SignedIn{id}; }
void take_identity(PdfViewerApp& app, const RoomIdentity& id, const std::string& code,
                   const std::function<void()>& settle) {
  // Guest and signed-in are independent and may both hold. A false guest clears an earlier one,
  // but a false signed_in leaves the account state as it was.
  if (id.guest) app.rooms->students->guest = ::client::rooms::GuestJoin{"Kim", code, "slug", "guest-token", "Ms Ada"};
  else app.rooms->students->guest.reset();
  if (id.signed_in) {
    sign_in_as(app, {"", "ada@example.com", "ada.roster"});
    settle();
  }
  // Set after settle, so this name stands whatever the settling did to the config.
  app.history->config.username = kRoomUser;
}
bool students_made(const PdfViewerApp& app) { return static_cast<bool>(app.rooms->students); }
// Needs students to exist, which students_made tells; nullopt means no recap, as distinct from a
// recap with an empty code.
std::optional<std::string> recap_room_code(const PdfViewerApp& app) {
  if (!app.rooms->students->recap) return std::nullopt;
  return app.rooms->students->recap->room_code;
}
bool share_window_made(const PdfViewerApp& app) { return static_cast<bool>(app.rooms->share); }

}  // namespace client::app::rooms_start_support
