#pragma once
// What the board's overlays keep between frames: the page layers' inputs, the inputs in place,
// the room's shared viewports, the magic pen's session and the chord-diagram editor.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/src/canvas/overlays/comment_input.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/canvas/overlays/magic_pen.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/canvas/overlays/text_input.hpp"
#include "client/src/canvas/overlays/viewport_share.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/notation_tools/magic_pen.hpp"
#include "client/src/sync/markup_flash.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/app.hpp"

namespace client::app {

// The open comment's window as the last frame showed it.
struct ShownCommentWindow {
  std::string id;
  std::string text;
  theme::Vec2 at;  // the badge's point on screen
};

// The pointer of this frame, as every page's pen and dial steps read it.
struct PointerFrame {
  std::optional<theme::Vec2> pos;
  bool any_down = false, any_pressed = false, any_released = false;
  bool clicked = false;  // a button went up without having dragged
  bool primary_down = false, primary_pressed = false, primary_released = false, dragging = false;
  bool escape = false;
};

// The barre dial, open at the start of a barre line (page-normalised, view frame).
struct OpenBarreDial {
  std::uint16_t page = 0;
  theme::Vec2 anchor;
  float end_x = 0;
  std::optional<std::string> relabel_id;
};

// A jump to a comment waiting for the board to reach its page (page-normalised, page's own frame).
struct PendingCommentFlash {
  std::uint16_t page = 0;
  float x = 0, y = 0;
};

struct OverlaysState {
  // The layers' inputs, rebuilt each frame before the board; the hooks refer to them.
  canvas::overlays::CommentLayerState comments;
  // Pages turned too early past a comment with a dwell sign: its badge pulses for a moment.
  std::vector<canvas::overlays::Rush> rushes;
  canvas::overlays::PinCache pins;
  canvas::overlays::PresenterFlashes flashes;
  std::vector<canvas::overlays::RemoteCursor> cursors;
  std::vector<model::CommentData> own_private;
  canvas::overlays::PageLayers layers;
  shared::masking_tape::FlashTracker tapes;
  // The inputs in place.
  canvas::overlays::TextInputState text;
  canvas::overlays::CommentComposerState composer;
  bool delete_armed = false;
  std::optional<ShownCommentWindow> window;
  // The room: what this board sent last, what it learnt of the others' boards.
  canvas::overlays::viewport_share::SendThrottle throttle;
  canvas::overlays::viewport_share::RoomView room_view;
  canvas::overlays::viewport_share::FollowerFraming followers;
  // A follower's own zoom, as the share of the page width it keeps in view (stored in the room
  // under this user's name), and whether this client followed last frame.
  std::optional<float> viewer_span;
  bool was_following = false;
  // The overlays' clock: milliseconds since the first frame.
  std::optional<platform::shell::Instant> epoch;
  std::uint64_t now_ms = 0;
  bool takes_messages = false;
  // Other participants' new marks: the beacons of this frame, and the clock of the arrivals.
  std::vector<sync::markup_flash::ActiveBeacon> beacons;
  std::uint64_t arrival_now = 0;
  // The presenter's viewfinder: where the board stood and when it last moved.
  std::optional<theme::Vec2> board_pos;
  std::uint64_t board_moved_at = 0;
  std::optional<theme::Rect> viewfinder;  // the box drawn this frame
  // The magic pen: its stages, its dials' frame state, and the press the hold watches.
  notation_tools::magic_pen::Session pen;
  canvas::overlays::MagicPenPageState pen_page;
  PointerFrame pointer;
  std::optional<std::uint16_t> press_page;
  theme::Vec2 press_point;
  std::uint64_t press_at = 0;
  std::optional<std::array<float, 2>> barre_release;  // the hand-over's release, for the barre's next step
  std::optional<OpenBarreDial> barre_dial;
  bool pen_repaint = false;  // a page's pen or dial step asks for the next frame
  std::optional<PendingCommentFlash> comment_flash;
  // The chord-diagram editor over its page, and the diagram its last commit stored.
  std::optional<model::FretboardEditor> chord_editor;
  std::optional<tools::ToolType> chord_editor_tool;  // the Mover, when its double click opened it
  std::optional<std::string> last_chord_diagram;
  bool chord_close_press = false;  // the press under way closed the editor
  bool badge_drawn = false;  // the tool's badge beside the pointer, drawn this frame
  bool staff_cursor_drawn = false;  // the staff tool's note under the pointer, drawn this frame
  theme::Rect staff_cursor_rect;    // where that note's ink lies on screen
  // Each page's own area this frame as its tools saw it: hovered, and dragged on (the inputs in
  // place hide while their page is dragged, and come back unchanged after).
  struct PageArea {
    std::uint16_t page = 0;
    bool hovered = false;
    bool dragged = false;
  };
  std::vector<PageArea> page_areas;
  // The armed notation mark drawn at the pointer this frame, if any.
  std::optional<theme::TextShape> armed_glyph;
  // The View menu's "Show Part Lines": the score map's part lines over the full score.
  bool show_part_lines = true;
  // The score map the part lines were read from, and each page's lines read so far.
  std::string part_map_json;
  std::map<std::uint16_t, std::vector<canvas::overlays::PartLine>> part_lines;
};

}  // namespace client::app
