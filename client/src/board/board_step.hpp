#pragma once
// The board: everything the window draws, and the wood decoration of the Spruce theme over it.
// Its steps see only the board's state, what they read of the others (board_inputs.hpp) and the
// command queue; install() binds them into the frame's slots with what they are handed
// (app/board_calls.cpp gathers it from the application).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/canvas/page_view_roles.hpp"
#include "client/src/canvas/pedal_step.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "shared/src/pedal/pedal_config.hpp"
#include "shared/src/room_messages/room_messages.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/frame/frame_ctx.hpp"
// The action slots' records: the comment the editor opens on, a report's target.
#include "client/src/canvas/overlays/action_slots.hpp"

namespace platform::shell {
struct RawInput;
}
namespace platform::crdt {
class Doc;
}
namespace client::history {
struct HistoryConfig;
}

namespace client::board {
struct BoardState;
struct BoardInputs;
struct CanvasInputs;
// Until the chrome shows toasts and a crash reporter sends reports, the board keeps them, and
// each is written to standard error (board/board_state.hpp).
void show_toast(BoardState& board, std::string text);
void report_crash(BoardState& board, std::string text);
}  // namespace client::board

namespace client::frame {
extern template struct StateFree<board::BoardState>;
}  // namespace client::frame

namespace client::board {

using frame::OwnedState;

// The board's state, made and freed in the board's files.
OwnedState<BoardState> make_state();
// The board's layout as the settings left it: the user's own page view and the cover page.
void seed(BoardState& b, const history::HistoryConfig& config);
// Before the frame: this frame's keys are gathered for the commands and the pedal, and its wheel
// for the zoom; a wheel turned with Command held zooms and is taken out of the input, so that it
// does not also scroll the board.
void gather_zoom_input(BoardState& b, platform::shell::RawInput& input);
// Before the frame, ahead of every other reader of this frame's keys: after a lost focus has let
// go of the held keys, the key being learned, or else every press and release of a key bound to
// the pedal that counts (`gate`), leaves `keys`; what they ask waits for the pedal's step. Pedal
// control off or a score without pages takes nothing. `now_ms` is the input's time.
void take_pedal_keys(BoardState& b, std::vector<platform::shell::KeyEvent>& keys,
                     const shared::pedal::PedalConfig& config, const canvas::pedal::KeyGate& gate,
                     std::uint64_t now_ms);
// The user zoomed: the zoom becomes `zoom` (clamped), and the timers of the re-render and of the
// viewer's zoom span start, also when a limit kept the zoom where it was.
void zoom_to(BoardState& b, const BoardInputs& in, platform::shell::Frame& f, float zoom);
// The room as the page view sees it: who presents (as the room's document `doc` names it) and
// the layout that presenter last reported; `me` is this client's name in the room, `user` the
// settings' user name.
canvas::page_view::RoomView room_view(const BoardState& b, bool in_room, std::string me, std::string user,
                                      const platform::crdt::Doc* doc);
// A room's message, as the page layouts take it: each participant's report is kept, and a change
// of the roster drops those who left and has this client's layout sent again. True when the
// message was a layout report.
bool take_layout_message(BoardState& b, const std::optional<std::string>& room_code,
                         const shared::room_messages::MessagePayload& message);

// Frame steps: the document's crop and quarter turns, the prologue that gives the frame its
// context, the page images the loader sent, the zoom and its re-render once it rests, the
// central canvas with the pages and their marks, the epilogue, the end of the
// frame that drops the context and puts the quarter turns back, then the wood and the glyph set.
// Each works on the board's state with what it reads of the others; what it asks of them once it
// is done is queued in `out`.
using Out = frame::commands::Commands;
void crop_and_turn(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);
// Every frame, within the step above: in a room, this client's layout decided with the room's
// (who presents, who follows, who cannot show spreads) and sent when it changed or at the
// heartbeat; outside one, nothing presented. The step reaches it through the application's
// member of this name.
void tick_room_page_layout(BoardState& b, const BoardInputs& in);
void pedal_frame(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);
// The pedal's page badge over the board while it lasts.
void render_pedal_flash(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);
void notice_room_change(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);
void frame_prologue(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);
class Host;
// The last step of a board frame: the frame's comment requests in their order (the comment focus,
// a moderation click, a comment opened, a comment deleted), then the markup menu of a selected
// mark, then the frame's document changes sent to the room and a repaint while messages wait.
void frame_epilogue(BoardState& b, const BoardInputs& in, const Host& host, Out& out, platform::shell::Frame& f);
void end_of_frame(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);
void drain_pages(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);
// The zoom's own step, every frame before the board: the zoom keys (taken from the frame's keys
// and the toolkit's widgets), then a pinch or Command with the wheel change the zoom, clamped once
// and stamped as one change; half a second after the newest change the follower's span is
// written to the room, then the pages are rendered again at the new zoom.
void capture_zoom_input(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);
// Whether this frame draws the board at all (the board's frame runs and there are pages or a
// document on its way); only then are the canvas's own inputs gathered.
bool draws_canvas(const BoardState& b, const BoardInputs& in, platform::shell::Frame& f);
// The board's panel area: the window's work area below the toolbox strip (all of it in full
// screen).
theme::Rect board_panel_area(platform::shell::Frame& f);
void draw_canvas(BoardState& b, const BoardInputs& in, const CanvasInputs& canvas_in, const theme::Rect& panel,
                 Out& out, platform::shell::Frame& f);
// While the metronome plays, its glow over the board's viewport (the whole screen before the board
// first recorded one), above the pages, their marks and the arrival vignette painted there.
void paint_metronome_glow(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);
void paint_woodwork(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);
void take_full_fonts(BoardState& b, const BoardInputs& in, Out& out, platform::shell::Frame& f);

// What the board's steps read of the others, bound once when the board is installed; the
// application implements every call (app/board_calls.cpp).
class Host {
 public:
  virtual ~Host() = default;
  // The read view of the others, gathered afresh each time a step runs.
  virtual BoardInputs inputs() const = 0;
  // The page layouts in a room: this client's name there, the settings' user name (the one it
  // presents under), whether it follows the presenter, and where the board's taker of the room's
  // layout messages is handed (once, the first time the board's frame runs).
  virtual std::string me() const = 0;
  virtual std::string user() const = 0;
  virtual bool following_presenter() const = 0;
  virtual bool presenter_viewport_pending() const = 0;
  virtual void listen_to_room(std::function<bool(const shared::room_messages::MessagePayload&)> take) const = 0;
  // What the central canvas reads besides, for a frame that draws the board.
  virtual CanvasInputs canvas_inputs(platform::shell::Frame& f) const = 0;
  // The page view switched between one page and spreads (saved when the user's own mode changed),
  // and the mark picked or selected deleted (a staff's note first; true when the marks changed):
  // the tools that carry them out sit above the board.
  virtual void toggle_page_view() const = 0;
  virtual bool delete_selection() const = 0;
  // A page key's step in the layout shown (a step forward that stays goes on to a playing
  // setlist's next score).
  virtual void step_page(bool forward) const = 0;
  // The application's command queue, and the call that carries out at once what a step queued
  // there from a position on, in the frame that asked.
  virtual frame::commands::Commands& queue() const = 0;
  virtual void carry_out_asked(std::size_t from) const = 0;
  // The epilogue's calls: the pending comment focus replaced by the comment `id` (the board goes
  // to it, its spot pulses) or cleared; a moderation click (report, block, unblock as the rooms
  // number them) carried out at its target; a comment opened in its editor (the new comment's
  // entry dropped); a comment deleted (true when the marks changed); and the markup menu of the
  // selected mark, drawn and its choice carried out.
  virtual void set_comment_focus(const std::optional<std::string>& id) const = 0;
  // The page of a comment the board was asked to bring into view has been reached: the comment's
  // spot (page-normalised, in the page's own frame) pulses.
  virtual void flash_comment(std::uint16_t page, float x, float y) const = 0;
  virtual void apply_moderation_click(std::uint8_t kind, const sync::moderation::ReportTarget& target) const = 0;
  virtual void open_comment(const app::frame::OpenCommentRequest& request) const = 0;
  virtual bool delete_comment(const std::string& id) const = 0;
  // What the comment window's action slots ask besides: the in-place comment editor opened on a
  // copy of the comment, and the comment whose deletion is armed (none: nothing armed).
  virtual void open_comment_editor(const model::CommentData& comment) const = 0;
  virtual void arm_comment_delete(const std::optional<std::string>& id) const = 0;
  virtual void markup_menu(platform::shell::Frame& f) const = 0;
  // The frame's prologue and the zoom's input, each run once per frame by way of the
  // application's members of these names (frame_prologue and capture_zoom_input below).
  virtual void frame_prologue(platform::shell::Frame& f) const = 0;
  virtual void capture_zoom_input(platform::shell::Frame& f) const = 0;
  // The board drawn in its panel area, once per frame as the last thing laid out, by way of the
  // application's member of that name.
  virtual void render_board(platform::shell::Frame& f, const theme::Rect& panel) const = 0;
};

// The record the board's steps are bound to.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// Fills the board's slots ("crop and rotation", "pedal", "frame prologue", "zoom", "page loader",
// "canvas", "shared current page", "metronome glow", "pedal badge", "frame epilogue", "end of frame", "woodwork", "full glyph set") and
// carries out at once the commands that move the board: ScrollToPage (the one road to a page from
// outside the board), ScrollBoardBy, SetFollowZoom, ArmZoomSpanWrite and CancelZoomSpanWrite, and
// ShowToast. In the commands step it carries out the page keys, the page view, the View menu's
// zoom entries and DeleteSelection, and hands in the keys of the page keys and the page view.
void install(BoardState& b, const Deps& deps, frame::Registry& slots);
// The steps above over the view gathered when each runs, what they queued carried out at once:
// the frame's context made afresh (none while no frame runs), and the zoom's input.
app::frame::FrameCtx* frame_prologue(BoardState& b, const Deps& deps, platform::shell::Frame& f);
void capture_zoom_input(BoardState& b, const Deps& deps, platform::shell::Frame& f);
void render_board(BoardState& b, const Deps& deps, platform::shell::Frame& f, const theme::Rect& panel);
// Right after the pages are drawn, what the open comment's window left in the board's action
// slots this frame (b.drawn.actions), in this order: the edit copy opens the in-place comment
// editor, the arm slot arms a deletion, the delete slot deletes the comment and closes its window
// (the document changed when it went), the moderation slot sends the report or the block.
void apply_action_slots(BoardState& b, const Host& host, platform::shell::Frame& f);
}  // namespace client::board

namespace client::app {

using ::client::board::BoardInputs;
using ::client::board::BoardState;
using ::client::board::CanvasInputs;
using ::client::board::report_crash;
using ::client::board::show_toast;

// The names of the frame's steps, in the order they run (app/steps.cpp).
std::vector<std::string> frame_step_names();

}  // namespace client::app
