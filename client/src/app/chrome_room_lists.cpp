// What the room key asks of the account when it opens the room's window. Kept apart from the rest
// of the chrome, which never reaches into the account's controller.
#include <string>

#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/app_chrome_parts.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/chrome/chrome_state.hpp"

namespace client::chrome {

void refresh_room_share_lists(app::PdfViewerApp& app, const std::string& room_code) {
  if (!app::account::signed_in(app)) return;
  auth::AuthController& account = app::account::controller(app);
  account.refresh_hosting_workshops(app.repaint);
  account.refresh_room_invitations(room_code, app.repaint);
}

}  // namespace client::chrome
