#pragma once
// What the board paints and shows over its pages, wired into the frame: the page layers (comment
// badges, audio pins, tapes, other participants' pointers, presenter flashes, beacons), the Text
// tool's input and the comment composers in place, the window of an open comment, and in a room
// the shared viewports (what this board reports, the presenter's framing a follower takes) and
// the presenter's flashes.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/src/app/frame_step.hpp"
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
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/app.hpp"

struct ImDrawList;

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

namespace overlays {
// The application object's overlay state.
OverlaysState& state(PdfViewerApp& app);

// Frame steps: before the room's messages, the clock and the room's message intake; before the
// board, the layers' inputs and a scroll towards a followed page out of view; after the board,
// what this board reports to the room and, while presenting, the box of a follower's view.
void clock(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void prepare(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
void report_viewport(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
// After the board: the toast of a mark added out of view (its Jump scrolls there) and the glow
// along the board's edges.
void arrivals(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

// A zoom the user made (keys, wheel, menus): while following a presenter it becomes this
// participant's own share of the page width, written to the room half a second after the newest
// change.
void note_user_zoom_change(PdfViewerApp& app, platform::shell::Instant now);
// Writes the follower's own span into the room's metadata and sends it; false without one.
bool write_viewer_zoom_span(PdfViewerApp& app);

// What the toolbox's zoom badge reads: whether another participant is presenting, this
// follower's own span of the page width, and the span the presenter last reported.
struct ZoomBadgeFacts {
  bool presenter_active = false;
  std::optional<float> own_span;
  std::optional<float> presenter_span;
};
ZoomBadgeFacts zoom_badge_facts(PdfViewerApp& app);
// The badge's Match: the follower's own span becomes `span`, written to the room at once (the
// zoom follows with the presenter's next framing).
void match_presenter_zoom(PdfViewerApp& app, float span);

// The room the board keeps above and below its pages while this client presents to others, so
// that the box of a follower's view can reach a page's top and bottom (0 otherwise).
float viewfinder_pad(PdfViewerApp& app);

// One page inside the board's window, just before its marks are painted: the layers put into
// their slots, the inputs in place shown, the presenter's framing taken.
void page(PdfViewerApp& app, canvas::paint::MarkupInput& markup);

// After one page's marks are painted: the ring of the ink tools under the hidden pointer (on the
// board, clipped to the page) and the tool's badge beside it (above the board), while the pointer
// is over the page and under no window of the chrome.
void page_cursors(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                  ImDrawList* dl);

// Just before one page's tools run: marks the pointer as over the user's own text when the Text
// tool presses on one (the click re-opens it instead of starting a new text), and gives the tool
// the page tools run: none while a dial of the magic pen or the barre dial owns the press.
tools::ToolType before_page_tools(PdfViewerApp& app, tools::PageToolInput& in);

// Flashes a masking tape (shows what it hides) for `length_ms`, animated by the overlays' own
// tracker, the one the tapes are painted by; true when the document changed.
bool flash_tape(PdfViewerApp& app, const std::string& id, std::uint32_t length_ms);

// The chord-diagram editor on a new diagram with its corner at a page point (view frame, 0..1);
// an editor already open is stored first.
void open_chord_editor(PdfViewerApp& app, std::uint16_t page, std::array<float, 2> at);
// Stores the open chord-diagram editor and closes it; true when the document changed.
bool commit_chord_editor(PdfViewerApp& app);

// A jump to a comment (its page and point in the page's own frame): the board goes to the page,
// and once there the comment's spot pulses twice.
void jump_to_comment(PdfViewerApp& app, std::uint16_t page, float x, float y);

// The tool the magic pen lent for one use has been used (`placed` is what it made, if anything):
// the pen comes back. False when the pen had not lent that tool.
bool hand_pen_back(PdfViewerApp& app, tools::ToolType tool, std::optional<tools::SelectedItem> placed);
}  // namespace overlays

}  // namespace client::app
