// The account tests' window: the parts that reach into the application's subsystems, so that the
// tests that include the support header need not parse them.
#include "client/tests/app_account_support.hpp"

#include "client/src/app/rooms.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::app::testing_support {

AccountWindow::AccountWindow() {
  holder = h.create(
      [](platform::shell::CreationContext&) { return std::unique_ptr<platform::shell::App>(PdfViewerApp::new_sandboxed()); });
  app = static_cast<PdfViewerApp*>(holder.get());
  app->headless = true;
  app->room->server_url = "ws://127.0.0.1:9/";  // nothing listens: a room is never reached
  // A scripted run stays off the account service; this window's service is the scripted one.
  app->rooms->students->network = true;
}

void AccountWindow::sign_in() {
  frames();
  click(app->start->layout.sign_in);
  app->account->form = {"ann@example.com", "hunter22"};
  click(app->account->sign_in_layout.email_sign_in);
  ASSERT_TRUE(frames_until([&] { return contains(app->start->layout.texts, "Signed in as ann@example.com"); }));
}

}  // namespace client::app::testing_support
