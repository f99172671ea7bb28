#pragma once
// What the rooms' polls read of the rest of the application when they run: the account, what the
// window shows, the rooms kept in the settings, and the start page's record of who waits in each
// room, which the statuses fill in. It is gathered afresh for every call by the one file of the
// rooms that sees the whole application (rooms_calls.cpp); what the polls ask of the account goes
// out as a command.
#include <optional>
#include <string>

#include "client/src/start_page/logic.hpp"
#include "platform/src/shell/app.hpp"

namespace base {
class Workers;
}
namespace client::history {
struct HistoryConfig;
}

namespace client::app {

struct RoomsInputs {
  // The account: whether someone is signed in, whether the live watch of invitations runs, and
  // the session's token the status requests carry (none without one).
  bool signed_in = false;
  bool invitations_watched = false;
  std::optional<std::string> session_token;
  // The start page is shown.
  bool on_dashboard = false;
  // The settings, whose recent rooms are the ones whose status is asked for.
  const history::HistoryConfig* settings = nullptr;
  // The workers the status requests run on, and what wakes the window when one answers.
  base::Workers* workers = nullptr;
  platform::shell::RepaintHandle repaint;
  // The start page's record of who waits in each room (none while there is no start page).
  start_page::Presence* presence = nullptr;
};

}  // namespace client::app
