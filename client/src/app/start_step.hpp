#pragma once
// The start page on the application: drawn over the whole window while no score and no room is
// open, its choices carried out on the application.
#include <string>
#include <vector>

#include "client/src/app/frame_step.hpp"
#include "client/src/start_page/start_page.hpp"

namespace client::app {

struct StartPageState {
  std::string join_text;
  start_page::Presence presence;
  std::vector<api::PendingInvitation> invitations;
  std::vector<start_page::RecentPerson> people;
  std::vector<std::int64_t> answering;
  // Where the last frame drew its controls.
  start_page::StartLayout layout;
  // What the last frame's page chose (for tests and for the calls not built yet).
  std::optional<start_page::StartAction> last_action;
};

namespace start {
void start_page(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
}  // namespace start

}  // namespace client::app
