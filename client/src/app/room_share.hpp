#pragma once
// Turning the open score into a hosted room, and the room-share window on the application: opened
// from the room button, the share shortcut and the menus, drawn over the board, its answers carried
// out by the rooms' share actions.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/api/room_records.hpp"
#include "client/src/app/frame_step.hpp"
#include "client/src/rooms/share_actions.hpp"
#include "client/src/start_page/room_share.hpp"

namespace client::app {

// The share window's own fields, and the choices its set-up form hands to the hosting step.
struct RoomShareWindow {
  bool open = false;
  bool live = false;  // the running room's live panel instead of the set-up form
  start_page::RoomShareState form;
  bool invite_only = false;
  bool read_only = false;
  std::vector<std::string> invite_edit, invite_view;
  std::optional<std::string> status_line;
  // What the last frame's window chose and where it drew its controls (for tests).
  std::optional<start_page::ShareAction> last_action;
  start_page::RoomShareLayout layout;
  // The open room's invitations as the service last listed them.
  std::vector<api::SentInvite> sent_invites;
  // The account's workshop answers already taken into the set-up form.
  std::uint64_t workshops_taken = 0;
  // The QR codes' textures, in the board's texture store; each lives until the frame after the
  // last one that drew it. The store goes before this window when the program ends, so the
  // textures are then left to it.
  std::unique_ptr<start_page::QrTextures> qr;
  std::shared_ptr<bool> store_alive = std::make_shared<bool>(true);
  ~RoomShareWindow() { *store_alive = false; }
};

namespace room_share {

// Ten characters drawn uniformly from the capital letters and the digits.
std::string new_room_code();
// The room name a score offers: its file stem trimmed, else "Shared document".
std::string default_room_name(const std::optional<std::filesystem::path>& path);

// Starts hosting the open local document as the room `code`: the network connection with the
// room's first state (the score's bytes, read from its file when they are not in memory, and its
// marks without any private comment, which stay in this client's own store), the room mode, the
// history, the room's name in its document and the window's live panel. Does nothing outside a
// local document; a score that cannot be read is told and hosts nothing.
void share_room_with_code(PdfViewerApp& app, const std::string& code, const std::string& name);
// The set-up form confirmed: the choices are kept and a room with a new code is hosted.
void confirm_share_room(PdfViewerApp& app, const ::client::rooms::share::action::Confirm& choices);
// Opens the window: the set-up form over a local document, the live panel in a room.
void trigger_share_room(PdfViewerApp& app);

// Frame step: the share requests of this frame's buttons and shortcuts open the window; while it
// is open it is drawn and its answer is carried out.
void window_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace room_share
}  // namespace client::app
