#pragma once
// What the board's overlays keep between frames: the page layers' inputs, the inputs in place,
// the room's shared viewports; over them, what the pages' pen, dial, editor and cursor steps keep
// (overlays/overlays_frame_state.hpp).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/canvas/overlays/comment_input.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/canvas/overlays/text_input.hpp"
#include "client/src/canvas/overlays/viewport_share.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/sync/markup_flash.hpp"
#include "client/src/theme/shapes.hpp"
#include "platform/src/shell/app.hpp"

namespace client::overlays {

// The open comment's window as the last frame showed it.
struct ShownCommentWindow {
  std::string id;
  std::string text;
  theme::Vec2 at;  // the badge's point on screen
};

// A jump to a comment waiting for the board to reach its page (page-normalised, page's own frame).
struct PendingCommentFlash {
  std::uint16_t page = 0;
  float x = 0, y = 0;
};

struct OverlaysState : OverlaysFrameState {
  // The layers' inputs, rebuilt each frame before the board; the hooks refer to them.
  canvas::overlays::CommentLayerState comments;
  // Pages turned too early past a comment with a dwell sign: its badge pulses for a moment.
  std::vector<canvas::overlays::Rush> rushes;
  canvas::overlays::PresenterFlashes flashes;
  std::vector<canvas::overlays::RemoteCursor> cursors;
  std::vector<model::CommentData> own_private;
  canvas::overlays::PageLayers layers;
  shared::masking_tape::FlashTracker tapes;
  // The inputs in place.
  canvas::overlays::TextInputState text;
  canvas::overlays::CommentComposerState composer;
  // The comment whose Delete was pressed: its window shows "Confirm?" (no other's does).
  std::optional<std::string> delete_armed;
  std::optional<ShownCommentWindow> window;
  // The room: what this board sent last, what it learnt of the others' boards.
  canvas::overlays::viewport_share::SendThrottle throttle;
  canvas::overlays::viewport_share::RoomView room_view;
  canvas::overlays::viewport_share::FollowerFraming followers;
  // The zoom span a follower keeps, as the share of the page width in view: read from the room
  // (stored under this user's name) when following is switched on; and whether this client
  // followed last frame.
  std::optional<float> followed_zoom_span;
  bool was_following = false;
  bool takes_messages = false;  // the room's intake hands the overlays their messages
  // Other participants' new marks: the beacons of this frame, and the clock of the arrivals.
  std::vector<sync::markup_flash::ActiveBeacon> beacons;
  std::uint64_t arrival_now = 0;
  // The presenter's viewfinder: where the board stood.
  std::optional<theme::Vec2> board_pos;
  std::optional<theme::Rect> viewfinder;  // the box drawn this frame
  std::optional<PendingCommentFlash> comment_flash;
  // The pending comment focus, left by the last frame's epilogue: the next frame's page overlays
  // take the board to that comment (a comment no longer shown is dropped).
  std::optional<std::string> comment_focus;
  // The View menu's "Show Part Lines": the score map's part lines over the full score.
  bool show_part_lines = true;
};

}  // namespace client::overlays
