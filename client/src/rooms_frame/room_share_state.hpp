#pragma once
// What the room-share window keeps between frames: its set-up form and the choices it hands to
// the hosting step, the live panel's invitations, and the QR codes' textures.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/api/room_records.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/start_page/room_share.hpp"
#include "client/src/frame/commands.hpp"

namespace client::rooms::share::action {
struct Confirm;
}

namespace client::rooms_frame {

namespace commands = frame::commands;
using frame::OwnedState;

struct RoomsState;
struct ShareWindowInputs;
class ShareCalls;
struct HostingInputs;
class HostingCalls;

// The share window's own fields, and the choices its set-up form hands to the hosting step.
struct RoomShareWindow {
  bool open = false;
  bool room_window_live = false;  // the running room's live panel instead of the set-up form
  // Raised when the window is opened to share the room: the next Escape only lowers it, so the
  // press that closes the window (or the first after it closed another way) keeps the tool.
  bool escape_guard = false;
  start_page::RoomShareState form;
  bool invite_only = false;
  bool read_only = false;
  std::vector<std::string> invite_edit, invite_view;
  std::optional<std::string> status_line;
  // What the last frame's window chose and where it drew its controls (for tests).
  std::optional<start_page::RoomShareAction> last_action;
  start_page::RoomShareLayout layout;
  // The open room's invitations as the service last listed them.
  std::vector<api::SentInvite> room_invitations;
  // The QR codes' textures, in the board's texture store; each lives until the frame after the
  // last one that drew it. The store goes before this window when the program ends, so the
  // textures are then left to it.
  std::unique_ptr<start_page::QrTextures> qr;
  std::shared_ptr<bool> store_alive = std::make_shared<bool>(true);
  ~RoomShareWindow() { *store_alive = false; }
};

namespace room_share {
// The invitations listed for one room go with that room.
inline void forget_sent_invites(RoomShareWindow& w) { w.room_invitations.clear(); }
// The window's state, closed.
OwnedState<RoomShareWindow> make_window();
// The room name a score offers: its file stem trimmed, else "Shared document".
std::string default_room_name(const std::optional<std::filesystem::path>& path);

// The window over the rooms' state (its own, the presenter, the students and the moderation),
// handed what it reads of the others (gathered by the application for each call), the calls
// its answers make and the queue of what it asks of them.
void render_room_window(RoomsState& r, const ShareWindowInputs& in, ShareCalls& calls, commands::Commands& out,
                        platform::shell::Frame& f);
// The set-up form made afresh for the open score: its room named as the score, shared by code,
// not read-only, no message.
void reset_form(RoomShareWindow& w, const ShareWindowInputs& in);
// Opens the window (the set-up form over a local document, the live panel in a room), asks a
// signed-in user's hosted workshops again and raises its escape guard.
void trigger_share_room(RoomShareWindow& w, const ShareWindowInputs& in, commands::Commands& out);
void room_hosted(RoomShareWindow& w, const ShareWindowInputs& in, ShareCalls& calls, commands::Commands& out,
                 const std::string& code, const std::string& name);
// The open score hosted as the room `code` over the rooms' state, handed what it reads of the
// others and the calls it makes into them (client/src/app/room_share_calls.hpp says what it does).
void share_room_with_code(RoomsState& r, const HostingInputs& in, HostingCalls& calls, commands::Commands& out,
                          const std::string& code, const std::string& name);
// The set-up form's choices kept for the room about to be hosted.
void keep_choices(RoomShareWindow& w, const ::client::rooms::share::action::Confirm& choices);
// What the window shows this frame.
start_page::RoomShareView window_view(const RoomsState& r, const ShareWindowInputs& in);
}  // namespace room_share

}  // namespace client::rooms_frame
