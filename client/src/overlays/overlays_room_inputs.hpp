#pragma once
// What the overlays' room part reads of the rest of the application when it runs: the room and
// who presents in it, the board as the last frame laid it out and drew it, the zoom, the room's
// document, and the few records it works through while it runs (the room's connection, whose
// arrivals it paints and through which it sends, and the hands-free viewfinder's fade). It is
// gathered afresh for every call by the one file that sees the whole application; whatever the
// room part asks other modules to do goes out as a command instead.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/canvas/board.hpp"
#include "client/src/theme/shapes.hpp"
#include "shared/src/markup_access/markup_access.hpp"
#include "platform/src/shell/app.hpp"

namespace client::canvas {
struct BoardDrawn;
struct PageSizes;
}  // namespace client::canvas
namespace client::canvas::overlays::viewport_share {
struct ViewfinderBox;
}
namespace client::hands_free::viewport {
struct ViewfinderAnimation;
}
namespace client::sync {
struct RoomSession;
}
namespace platform::crdt {
class Doc;
}

namespace client::overlays {

// Who presents in the room, and whether this client presents or follows (all unset outside a
// room).
struct PresenterFacts {
  std::optional<std::string> active;
  bool presenting = false;
  bool following = false;
  // This participant is the room's active presenter, also while it follows someone or holds its
  // framing back (the viewfinder box and its scroll pad go by this).
  bool is_active = false;
};

struct OverlaysRoomInputs {
  // The room's code; none outside a room.
  std::optional<std::string> room_code;
  // This participant's name in the room; this client keeps its follower zoom span in the room
  // under it.
  std::string me;
  // The local user of marks, whom the view filter of "only my marks" or "only others'" compares
  // a flash's sender with.
  std::string local_user;
  PresenterFacts presenter;
  // The follow state's own flag, read also outside the room's presence (it is set before the room
  // knows its presenter).
  bool follow_flag = false;
  // The users this user has blocked (none while the settings are not read).
  const std::vector<std::string>* blocked = nullptr;
  // Whose marks the View menu shows: a presenter's flash shows only where their marks would.
  shared::markup_access::MarkupView markup_view = shared::markup_access::MarkupView::All;
  // The user name of the settings, the author of a comment's jump pulse.
  std::string settings_user;
  bool dark_rosewood = false;

  // The board: whether its frame runs, the window the pages are shown in (none before the first
  // layout), the current page, the pages' sizes with the document's crop, the view laid out, and
  // what the last frame drew.
  bool board_frame = false;
  std::optional<theme::Rect> viewport;
  std::size_t current_page = 0;
  std::size_t page_count = 0;
  std::span<const geometry::PageSize> page_sizes;
  geometry::DocumentCrop crop;
  canvas::BoardView view;
  const canvas::BoardDrawn* drawn = nullptr;
  // The document's zoom.
  float zoom = 1.0f;

  // The room's document (none without a document), and its connection, through which the board
  // reports and whose arrivals of other participants' marks are painted here.
  platform::crdt::Doc* doc = nullptr;
  sync::RoomSession* session = nullptr;
  // The viewfinder's fade with the board's speed; none without the bars (the box is drawn at full
  // strength).
  ::client::hands_free::viewport::ViewfinderAnimation* viewfinder = nullptr;
  // Wakes the window when a room message changed what is shown.
  platform::shell::RepaintHandle repaint;
  // Each viewport report sent is printed to standard output (a switch of the environment).
  bool viewport_debug = false;
  // The application's operations of these names, bound once where the inputs are gathered (none
  // in a test that gathers its own: the room part then reads the same directly): this
  // participant's own zoom span as stored in the room, the share of the current page a visible
  // rectangle shows at the zoom, and the box of a follower's view for a visible rectangle.
  std::function<std::optional<float>()> read_viewer_zoom_span;
  std::function<std::optional<theme::Vec2>(const theme::Rect&)> own_viewport_span;
  std::function<std::optional<canvas::overlays::viewport_share::ViewfinderBox>(const theme::Rect&)>
      compute_viewfinder_box;

  bool in_room() const { return room_code.has_value(); }
  // The pages' sizes with the crop, as the zoom's fits take them.
  canvas::PageSizes sizes() const;
  // The active presenter's name, none while nobody presents.
  std::optional<std::string_view> active_presenter() const;
  bool is_blocked(std::string_view user) const;
};

}  // namespace client::overlays
