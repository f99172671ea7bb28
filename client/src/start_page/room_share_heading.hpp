#pragma once
// The room-share window's heading: the kicker and title, the close button, and the lines that say
// whose room it is and who is signed in. Drawn above the window's body (room_share.hpp).
#include <optional>
#include <string>

#include "client/src/start_page/room_share.hpp"

namespace client::start_page {

// The kicker above the title (none in the set-up form, and none in a room without a name of its
// own), and the title.
struct RoomShareTitle {
  std::optional<std::string> kicker;
  std::string title;
  bool operator==(const RoomShareTitle&) const = default;
};
RoomShareTitle window_title(const RoomShareView& view);
// "Signed in as …" inside a room: the account's user name, else the settings' user name; none
// when both are blank.
std::optional<std::string> room_identity(const RoomShareView& view);
// "Room owner: … (you)" or "Room owner: …" inside a room, when the owner's name is known.
std::optional<std::string> room_owner_line(const RoomShareView& view);
// A sent invitation's line: "… joined", "… declined" or "… — invited".
std::string invite_line(const api::SentInvite& invite);

struct RoomShareHeading {
  theme::Rect close;
  std::optional<std::string> kicker;
  std::string title;
  std::vector<std::string> lines;
};
// Draws the heading; true when its close button was clicked.
bool render_room_share_heading(const RoomShareView& view, RoomShareHeading* drawn = nullptr);

}  // namespace client::start_page
