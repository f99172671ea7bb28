#pragma once
// What the room-share window reads of the rest of the application when it runs, and the calls its
// answers make into the account and the hosting. Both are gathered afresh for every call by the
// one file of the window that sees the whole application (client/src/app/room_share_calls.cpp); a
// toast and the hosted workshops asked for again go out as commands.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/shared_bytes.hpp"
#include "client/src/api/room_records.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/start_page/qr.hpp"
#include "platform/src/shell/app.hpp"

namespace client::auth {
class AuthController;
}
namespace client::history {
struct HistoryConfig;
class HistoryManager;
}
namespace client::library {
class LibraryManager;
}
namespace platform::crdt {
class Doc;
}
namespace client::rooms::recap {
struct RecapRoom;
}
namespace client::sync {
struct RoomSession;
}

namespace client::rooms_frame {

namespace mode = model::mode;

struct ShareWindowInputs {
  // What the window shows: the start page, a local score (and the file of the score open), or a
  // room (its code, its name and whether this user hosts it).
  bool on_dashboard = false;
  bool local_document = false;
  std::optional<mode::Room> room;
  std::optional<std::filesystem::path> document_path;
  // The account: whether someone is signed in, the session's token (none without one), the
  // signed-in user's name when it is not blank, the account as moderation sees it, and the
  // controller whose room cards and hosted workshops the window reads (none without account
  // state).
  bool signed_in = false;
  std::optional<std::string> session_token;
  std::optional<std::string> user_name;
  ::client::rooms::moderation::Account account;
  const auth::AuthController* controller = nullptr;
  // The name this client goes by in rooms.
  std::string local_name;
  // The settings: the rooms of the history, the people met before and those blocked.
  const history::HistoryConfig* settings = nullptr;
  // The room as the presenter sees it (its members are who is in the room now), and the room's
  // session, whose presenter requests the window lists (none outside a room).
  ::client::rooms::PresenterRoom presenter_room;
  const sync::RoomSession* session = nullptr;
  // The room key's rectangle in the last frame, which the window is fixed beside.
  std::optional<modal_router::ScreenRect> room_key;
  // Wakes the window from the workers that answer the window's requests.
  platform::shell::RepaintHandle repaint;
  // The board's texture store, where the window's QR codes go.
  std::shared_ptr<const start_page::QrTextureStore> qr_store;
};

// What the window's answers ask of the account and the hosting at once: who may join a hosted
// room, invitations sent and one withdrawn, what the lesson recap knows of the room (read only
// when an answer needs it), and the open score hosted as the room `code`. The application
// implements every call (client/src/app/room_share_calls.cpp).
class ShareCalls {
 public:
  virtual ~ShareCalls() = default;
  virtual void set_room_access(const std::string& code, bool invite_only, bool read_only_code,
                               const std::optional<std::string>& room_name) = 0;
  virtual void invite_many(const std::string& code, const std::optional<std::string>& room_name,
                           std::vector<std::string> annotators, std::vector<std::string> viewers) = 0;
  virtual void revoke_invitation(const std::string& code, std::int64_t id) = 0;
  virtual ::client::rooms::recap::RecapRoom recap_room() = 0;
  virtual void host_room(const std::string& name) = 0;
  // Following the presenter switched on from the window: the follower's zoom span read from the
  // room into the follow state.
  virtual void follow_switched_on() = 0;
};

// What hosting the open score as a room reads of the rest of the application: the local score
// open (none outside one) and its bytes in memory, the account, the room's session, the settings
// and whether this is a scripted run, whose rooms are served nearby. Gathered by
// client/src/app/room_share_calls.cpp.
struct HostingInputs {
  std::optional<std::filesystem::path> local_path;
  base::SharedBytes pdf_bytes;
  // The file of the score open, whose stem names a room given no name, and its zoom, which the
  // room's history item starts at.
  std::optional<std::filesystem::path> document_path;
  float zoom = 1.0f;
  bool signed_in = false;
  std::optional<std::string> session_token;
  sync::RoomSession* session = nullptr;
  history::HistoryManager* history = nullptr;
  bool scripted = false;
  platform::shell::RepaintHandle repaint;
};

// What hosting asks of the others, in its order: whether a pending update blocks rooms (the
// update window then opens), the library (opened at the first call), the score's marks saved
// beside it, the annotation document now, the room's document seeded afresh, the pages' shifts
// followed and the undo history cleared, the window put in the room, the private comments taken
// into this client's store and the room's comments cached, the room recorded among the
// account's recent rooms, the score's library fields copied into the room's information, and the
// window's part of a room just hosted. The application implements every call
// (client/src/app/room_share_calls.cpp).
class HostingCalls {
 public:
  virtual ~HostingCalls() = default;
  virtual bool update_blocks_rooms() = 0;
  virtual const library::LibraryManager* library() = 0;
  virtual void save_marks() = 0;
  virtual platform::crdt::Doc& document() = 0;
  virtual void seed_room_document() = 0;
  virtual void follow_page_shift() = 0;
  virtual void clear_undo() = 0;
  virtual void enter_room(mode::Room room) = 0;
  virtual void take_private_comments(const std::string& code, ::client::rooms::comments::PrivateComments privates) = 0;
  virtual void cache_room_comments() = 0;
  virtual void push_recent_room(const std::string& code) = 0;
  virtual void copy_room_info(const std::string& code, api::ScoreFields fields) = 0;
  virtual void hosted(const std::string& code, const std::string& name) = 0;
};

}  // namespace client::rooms_frame
