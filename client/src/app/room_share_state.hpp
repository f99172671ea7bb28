#pragma once
// What the room-share window keeps between frames: its set-up form and the choices it hands to
// the hosting step, the live panel's invitations, and the QR codes' textures.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/api/room_records.hpp"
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
// What the window shows of the application this frame (room_share_view.cpp).
start_page::RoomShareView window_view(PdfViewerApp& app);
// The account's answer about the workshops the user hosts taken into the set-up form, once each.
void take_workshops(PdfViewerApp& app, RoomShareWindow& w);
}  // namespace room_share

}  // namespace client::app
