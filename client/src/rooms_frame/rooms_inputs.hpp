#pragma once
// What the rooms' polls read of the rest of the application when they run: the account, what the
// window shows, the rooms kept in the settings, and the start page's record of who waits in each
// room, which the statuses fill in. It is gathered afresh for every call by the one file of the
// rooms that sees the whole application (client/src/app/rooms_calls.cpp); what the polls ask of
// the account goes out as a command.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/src/shared_bytes.hpp"
#include "client/src/app/frame/frame_ctx.hpp"
#include "client/src/model/app_mode.hpp"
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

namespace client::rooms_frame {

namespace mode = model::mode;

struct RoomsInputs {
  // The account: whether someone is signed in, whether the live watch of invitations runs, and
  // the session's token the status requests carry (none without one).
  bool signed_in = false;
  bool invitations_watched = false;
  // The service keeps the account's list of recent rooms (its room-list service is on).
  bool rooms_served = true;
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
// cache is kept in. Gathered afresh for every call by app/rooms_calls.cpp; the board's move to a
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
  // The board frame's context (none outside a frame of the board): its document-changed flag is
  // set when the panel changed the document, and the panel's requests to go to a comment, to
  // delete one and to moderate one are left in it for the frame's epilogue.
  app::frame::FrameCtx* frame = nullptr;
  // A dialog has the keyboard in this frame: the panel's editor leaves its Escape.
  bool dialog_has_keys = false;
};

// What the lessons, the roster and the student pass read of the rest of the application: the
// account, the room in view and the score open in it, the annotation document, the settings, the
// start page, and what the room's comments read (they are cached, and the private ones brought
// home, when a lesson's room is left). Gathered afresh for every call by app/rooms_calls.cpp; a room
// to join and a toast go out as commands, and leaving the room and its score as the calls below.
struct LessonsInputs {
  // The account: whether someone is signed in, the session's token, and its display name.
  bool signed_in = false;
  std::optional<std::string> session_token;
  std::optional<std::string> display_name;
  // The room in view (none outside a room), and whether the start page shows its own content (no
  // page of its activity over it).
  std::optional<mode::Room> room;
  bool start_page_shown = false;
  // The open score: its file, its bytes (none until a room's score arrived) and its zoom, and the
  // annotation document of its marks.
  std::optional<std::filesystem::path> document_path;
  base::SharedBytes pdf_bytes;
  float zoom_factor = 1.0f;
  platform::crdt::Doc* doc = nullptr;
  // The settings: beside their file the lessons are kept, and a kept lesson joins their history.
  history::HistoryManager* history = nullptr;
  // What wakes the window when a worker of the student controller answers.
  platform::shell::RepaintHandle repaint;
  CommentsInputs comments;
};

// What a guest lesson's join and end ask of the rest of the application, in the order they must
// happen: the room's link let go of, the room's score let go of (its bytes, its file and the pages
// loaded from it), and after the lesson the window shows the kept score as a local one (from the
// file it was kept in, or unsaved when none) or, with no score, the start page. The application
// implements every call (client/src/app/rooms_calls.cpp).
class LessonCalls {
 public:
  virtual ~LessonCalls() = default;
  virtual void disconnect() = 0;
  virtual void let_go_of_score() = 0;
  virtual void stay_local(const std::optional<std::filesystem::path>& kept) = 0;
  virtual void show_start_page() = 0;
};

}  // namespace client::rooms_frame
