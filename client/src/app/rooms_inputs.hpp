#pragma once
// What the rooms' polls read of the rest of the application when they run: the account, what the
// window shows, the rooms kept in the settings, and the start page's record of who waits in each
// room, which the statuses fill in. It is gathered afresh for every call by the one file of the
// rooms that sees the whole application (rooms_calls.cpp); what the polls ask of the account goes
// out as a command.
#include <optional>
#include <string>

#include "client/src/rooms/comments.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/start_page/logic.hpp"
#include "platform/src/shell/app.hpp"

namespace base {
class Workers;
}
namespace client::history {
struct HistoryConfig;
class HistoryManager;
}
namespace platform::crdt {
class Doc;
}
namespace client::sidecar {
struct SidecarState;
}
namespace client::tools {
struct PinState;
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

// What the room's comments and the moderation of people read of the rest of the application: the
// annotation document and the tools' state beside it where comments are written, the room in
// view, who the viewer is to the comments and to moderation, and the settings the room's comment
// cache is kept in. Gathered afresh for every call by rooms_calls.cpp; the board's move to a
// comment and the room's update go out as commands.
struct CommentsInputs {
  // The annotation document and the tools' state written beside it (both there whenever a
  // comment is written or shown).
  platform::crdt::Doc* doc = nullptr;
  sidecar::SidecarState* written = nullptr;
  // The room in view (its code; none outside a room).
  std::optional<std::string> room_code;
  // Who reads the comments (the account's name when signed in, else the settings' name, and the
  // blocked authors), and the account as moderation sees it.
  ::client::rooms::comments::Viewer viewer;
  ::client::rooms::moderation::Account account;
  // The settings, where the room's comment cache is kept.
  history::HistoryManager* history = nullptr;
  // The page's pins, whose open card and editor let go of a deleted comment (none without tools).
  tools::PinState* pins = nullptr;
  // Set when the panel changed the document, so that the local score's file is saved with the
  // frame's other changes (none outside a frame of the board).
  bool* document_changed = nullptr;
};

}  // namespace client::app
