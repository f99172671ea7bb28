#pragma once
// What the board's frame steps read of the rest of the application when they run: the annotation
// document, the open document's bytes and zoom, the room in view, the settings, and the few
// modules they call into while they run (the room's link, the overlays' zoom span). It is gathered
// afresh for every call by the one file that sees the whole application (board_calls.cpp);
// whatever the board asks other modules to do once it is done goes out as a command instead.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "client/src/canvas/pedal_step.hpp"
#include "client/src/canvas/board_draw.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/mark_edits.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/metronome/metronome.hpp"
#include "shared/src/pedal/pedal_config.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace platform::crdt {
class Doc;
}
namespace client::canvas {
struct DocumentState;
}
namespace client::document_actions {
struct ScoreMapState;
}
namespace client::history {
struct HistoryConfig;
}
namespace client::modal_router {
struct SearchBar;
}
namespace client::tools {
struct ToolStyles;
struct PageToolInput;
struct PageGui;
class HitSearch;
struct InkTarget;
struct PinTarget;
struct RubberBandActions;
struct InstrumentBlocks;
struct SelectedItem;
struct HitPoint;
struct PageToolsApp;
class AuditionOps;
}  // namespace client::tools
namespace client::app::frame {
struct FrameCtx;
}  // namespace client::app::frame

namespace client::board {

// The few calls the board's frame steps make into the others while they run; the application
// implements every call.
class BoardCalls {
 public:
  virtual ~BoardCalls() = default;
  // The pedal's settings written back once a key is learned.
  virtual void save_pedal(const shared::pedal::PedalConfig& pedal) const = 0;
  // Sends a message to the room.
  virtual void send_to_room(const shared::room_messages::MessagePayload& message) const = 0;
  // The user changed the zoom (the room's viewers keep their zoom span), and the span's write once
  // it rests.
  virtual void note_user_zoom_change() const = 0;
  virtual void write_viewer_zoom_span() const = 0;
  // The metronome's glow now and its colour, while it plays (none otherwise).
  virtual std::optional<std::pair<shared::metronome::MetronomeGlow, shared::metronome::Rgb>> metronome_glow()
      const = 0;
  // The room code differs from the last frame's: what belonged to the room before is forgotten.
  virtual void reset_room_scoped_state() const = 0;
  // A failure that is not the user's sent to the service as a crash report.
  virtual void report_crash(const std::string& text) const = 0;
  // This client's page layout decided with the room's and sent, once per frame while the board is
  // drawn (the application's member of this name).
  virtual void tick_room_page_layout() const = 0;
  // A page forward or back in the layout shown (the application's member of this name: a step
  // forward that stays goes on to a playing setlist's next score).
  virtual void step_page(bool forward) const = 0;
};

struct BoardInputs {
  // The annotation document shown (none before one is open).
  platform::crdt::Doc* doc = nullptr;
  // The open document's bytes and zoom: the loader drops the bytes once every page is read, and
  // the zoom steps write the zoom. Never null.
  canvas::DocumentState* document = nullptr;
  // The settings (never null once they are read; the board's steps run only then).
  const history::HistoryConfig* config = nullptr;
  // What the steps call into the others (the program's are always there; a test of a step that
  // calls none may leave them out).
  const BoardCalls* calls = nullptr;

  // The room in view (its code; none outside a room), this client's name in it, the settings'
  // user name (the one it presents under), and whether it follows the presenter.
  std::optional<std::string> room_code;
  // The start page is shown (no document and no room): the board has nothing to show.
  bool on_dashboard = false;
  std::string me;
  std::string user;
  bool following_presenter = false;
  // A presenter's framing waits to be scrolled to: a change of view mode leaves the board to it.
  bool presenter_viewport_pending = false;
  // The room's messages wait to be taken: the frame's end asks for the next frame, which drains them.
  bool room_messages_waiting = false;
  // A modal window owns the keyboard and the pointer this frame, as the frame worked it out once
  // before its keys were read; the frame's context carries it to the steps after the prologue.
  bool modal_open = false;

  // Whether the first screen has been shown: written once the board's pages are in view.
  bool* first_screen_up = nullptr;
};

// What the central canvas calls into the others while it draws the board; the application
// implements every call.
class CanvasCalls {
 public:
  virtual ~CanvasCalls() = default;
  // The page tools acting on each page shown, what the other modules paint on the pages, and
  // their cursors (the page tools true when the page's area is hovered).
  virtual bool page_tools(const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                          std::span<const theme::Rect> page_rects, canvas::paint::MarksInProgress& drawing) const = 0;
  virtual void page_layers(canvas::paint::MarkupInput& markup) const = 0;
  // The in-place editors of a page off the board, handed what they need by `markup`.
  virtual void off_board_page(std::size_t page, const std::function<canvas::paint::MarkupInput()>& markup) const = 0;
  virtual void page_cursors(const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                            ImDrawList* dl) const = 0;
  // A follower's board scrolled to the presenter's framing on a whole page laid out.
  virtual void presenter_follow(std::size_t page, const theme::Rect& full, const theme::Rect& visible) const = 0;
  // The camera's hands-free scrolling: its steer at the frame's time `now_s` (the offset to
  // scroll to; none: leave it), whether it scrolls, and the viewfinder box that follows the board.
  virtual std::optional<float> steer(double now_s, std::span<const float> page_tops, float visible_top, float offset,
                                     float viewport_height, float content_height) const = 0;
  virtual bool hands_free_scrolling() const = 0;
  virtual void viewfinder_moved(double now_s, float x, float y) const = 0;
  // One page of the board laid out, by way of the application's member of that name.
  virtual void render_board_page(canvas::BoardPageArea& area, std::size_t page, const theme::Rect& visible) const = 0;
  // The body of one page or band, by way of the application's member of that name.
  virtual void board_page_body(canvas::BoardPageArea& area, const canvas::BoardPageItem& item,
                               const theme::Rect& visible) const = 0;
  // The room above the first page for the floating bars settled, by way of the application's
  // member of that name: a change shifts the scroll state and lets the chrome's motion record know.
  virtual void settle_top_clearance(ImGuiContext* gui, float clearance, canvas::BoardScroll& scroll) const = 0;
  // A follower's zoom fitted to the board's visible rectangle of this frame; the new zoom when the
  // fit changed it.
  virtual std::optional<float> follow_fit(const theme::Rect& visible, platform::shell::Frame& f) const = 0;
  // In the part view, the presenter's framing taken: the band of `layout` it names, if any.
  virtual std::optional<std::size_t> presenter_band(const shared::score_map::layout::PartLayout& layout,
                                                    platform::shell::Frame& f) const = 0;
};

// What the central canvas reads besides: the access rules of the marks, the bars over its top,
// the page tools and layers, the search's matches, a comment to reveal, the
// follows of the presenter, the playing score and the camera. Gathered only for a frame that draws
// the board.
struct CanvasInputs {
  tools::AccessContext access;
  // The marks the canvas paints: the application's view filter of this frame (unset: the access
  // rules above decide).
  tools::MarkFilter shows;
  theme::Color32 canvas_color{0x20, 0x20, 0x20, 255};
  float viewfinder_pad = 0;
  // The bars over the board's top (full screen is the frame's own).
  canvas::ClearanceInput clearance;
  // A text field has the keyboard: the keys do not scroll the board.
  bool keyboard_taken = false;
  // What the canvas calls into the others (none only in the record of a frame that does not draw
  // the board).
  const CanvasCalls* calls = nullptr;
  // The score map's chosen parts (none without a reading).
  document_actions::ScoreMapState* score_map = nullptr;
  // The search bar, whose matches are painted and whose jump the board carries out.
  modal_router::SearchBar* search = nullptr;
  // A comment the activity page opened the score at, taken once its page is laid out.
  std::optional<std::pair<std::uint16_t, std::array<float, 2>>>* reveal_comment = nullptr;
  // The presenter's framing that waits, and the playing score's bar.
  std::optional<std::size_t> presenter_page;
  std::optional<canvas::ScoreFollow> score_follow;
  // What the passage audition keeps in sight.
  std::optional<canvas::AuditionFollow> audition_follow;
};

// What the page tools read of the rest of the application for one page of the board, gathered
// for each page by board_calls.cpp, and the calls they make into the modules beside them while
// the page's input is read (PageToolsCalls): the overlays' own page input first (which gives the
// tool in hand), the recording's and the instrument tools' parts of the page, and what an erased
// mark or the bar fixer asks of the others.
struct PageToolsInputs {
  // The annotation document (none before one is open).
  platform::crdt::Doc* doc = nullptr;
  // Who the user is to the marks, whether a room is in view, and the user's name in it.
  tools::AccessContext access;
  bool in_room = false;
  std::string me;
  // The pen's, the highlighter's and the slur's colours and widths (never null).
  const tools::ToolStyles* styles = nullptr;
  // The application's edits of whole marks: a text opened, a voice mark and a slur placed.
  std::shared_ptr<const tools::MarkEdits> edits;
  // The audition's operations on the score played (never null).
  tools::AuditionOps* audition = nullptr;
  // Where the chrome over the page takes clicks but lets drags through (the tip's text): a click
  // that began there is not the page's.
  std::optional<theme::Rect> chrome_click_area;
  // The open markup menu grown by the 2 points within which a click keeps it open (none while no
  // menu is shown).
  std::optional<theme::Rect> markup_menu_area;
  // The pointer lies under a floating island of the chrome drawn in this frame (but the tip
  // pill): the page takes no hover and no new press there.
  bool under_island = false;
  // The rehearsal timeline is open: the click blocks that place marks (a dot, a ruler) stay
  // still.
  bool tools_locked = false;
  // The board takes changes: a primary click on a mark also makes it the held item.
  bool writable = true;
};

// The calls the page tools make into the modules beside them; the application implements every
// call.
class PageToolsCalls {
 public:
  virtual ~PageToolsCalls() = default;
  // The overlays' page input: the tool in hand for the page tools after it.
  virtual tools::ToolType before_page_tools(tools::PageToolInput& page, const tools::HitSearch& hits) const = 0;
  // The reset of the instrument tools' pie dial when a press picks a mark up.
  virtual void reset_pie() const = 0;
  // The recording's pins and ink, and the rubber band's actions, armed for this page.
  virtual void arm_audio(tools::PageToolInput& page, tools::InkTarget& ink, tools::PinTarget& pins) const = 0;
  virtual void arm_actions(tools::RubberBandActions& actions) const = 0;
  // Whether a covering tape this user sees lies under a page point (0..1; the page on screen and
  // the zoom): the Mover and the Eraser do not reach through it.
  virtual bool tape_down_at(std::uint16_t page, std::array<float, 2> at, float screen_width, float screen_height,
                            float zoom) const = 0;
  // The page tools' blocks that belong to the tools above them (the diagram editors, the guides).
  virtual void arm_blocks(tools::InstrumentBlocks& blocks) const = 0;
  // The basic tools' blocks on this page for this frame, the application's: the page's tools and
  // the records they write, as the board gathered them.
  virtual void page_basic_tools(tools::PageToolsApp& page, const tools::PageGui& gui, app::frame::FrameCtx& frame,
                                const tools::PageToolInput& in) const = 0;
  // The instrument and notation tools on this page (true when they changed the document).
  virtual bool instrument_tools(const tools::PageToolInput& page, const tools::PageGui& gui,
                                const tools::HitSearch& hits, tools::ToolType tool) const = 0;
  // The Eraser at a point of a page (page fractions, with the page's size on screen and scale):
  // the mark under it that this user may erase is erased, or queued for the question.
  virtual void erase_at(std::uint16_t page, const tools::HitPoint& at) const = 0;
  // A mark was erased: the other modules' slots that remember it let it go.
  virtual void forget_erased(const tools::SelectedItem& gone) const = 0;
  // A comment was moved or erased: the room's list of comments is read again at once.
  virtual void comments_changed() const = 0;
  // A mark was erased: in a room with its connection up, the whole document goes there at once.
  virtual void erasure_to_room() const = 0;
  // The bar fixer's menu opens at a point of the screen, for a point of a page.
  virtual void open_bar_fixer_menu(float screen_x, float screen_y, std::size_t page, float x, float y) const = 0;
  // A middle click on the page, whatever the tool in hand: a hidden notation toolbar comes back.
  virtual void middle_click() const = 0;
  // The notation tool's armed mark drawn at the pointer over the page (`shown` on screen), after
  // the pick-up and before the magic pen's hooks and the tools.
  virtual void notation_ghost(const canvas::paint::PagePlacement& placement, const theme::Rect& shown) const = 0;
  // The notation tool's click with a symbol in hand stamps it on the page (after the ghost,
  // before the magic pen's hooks); true when the stamp was written, when no tool sees the click.
  virtual bool notation_stamp(const tools::PageToolInput& page, tools::ToolType tool) const = 0;
  // The magic pen's hooks on the page (its hold-to-open dial, its stamp ring, its slur or barre
  // preview), after the pick-up and before the tools; true when they took the press, which then
  // reaches no tool.
  virtual bool magic_pen_hooks(const canvas::paint::PagePlacement& placement) const = 0;
  // The score playhead's handle on this page, right after the page's area is made (`area` its id,
  // `page_rects` this frame's pages): true while the handle holds the pointer on this page, when
  // the pick-up, the stamp ghost, the magic pen's hooks and the tools get no input.
  virtual bool page_score_dial(const tools::PageToolInput& page, std::uint32_t area,
                               std::span<const theme::Rect> page_rects) const = 0;
};

}  // namespace client::board

// The application's own names for the board's inputs.
namespace client::app {
using ::client::board::BoardInputs;
using ::client::board::CanvasInputs;
using ::client::board::PageToolsInputs;
}  // namespace client::app
