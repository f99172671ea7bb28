#pragma once
// The board's share of the application object: the open document's pages and their loader, the
// canvas's memory between frames, the zoom input gathered before the frame, the autosave's
// memory, and what the frame hands to subsystems that are not built yet (toasts and crash
// reports, kept in order so that tests and the chrome can take them).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/document_actions/autosave.hpp"
#include "client/src/canvas/page_view_roles.hpp"
#include "client/src/canvas/pedal_step.hpp"
#include "client/src/canvas/board_draw.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/app/frame/frame_ctx.hpp"
#include "platform/src/shell/input.hpp"
#include "shared/src/metronome/metronome.hpp"

// The tool in hand and what it keeps (board_tools_state.hpp), made and freed by the application's
// board files.
namespace client::board {
struct BoardTools;
}  // namespace client::board

namespace client::board {

// What the frame's steps hand on to each other between the prologue and the epilogue.
using ::client::app::frame::FrameCtx;

struct BoardState {
  // Made and freed where the tools' type is complete (board_tools.cpp): most of the board's files
  // never look inside the tools.
  BoardState();
  ~BoardState();
  BoardState(const BoardState&) = delete;
  BoardState& operator=(const BoardState&) = delete;

  // The document's crop and rotation, as last read from the annotation document.
  geometry::DocumentCrop crop;
  // The board shows the bands of the parts chosen from the score map (its strips) this frame.
  bool part_view = false;
  // The per-thread view turn the frame found, put back when the frame ends: from the crop's
  // reading to the end of the frame every step reads and writes marks in the page as shown.
  std::optional<geometry::Rotation> turn_before_frame;
  // The frame context of the running frame (none before the prologue, or in a frame that ended
  // before it under a screen that takes the whole window).
  std::optional<FrameCtx> frame;
  // The room code of the last frame (none outside a room): a frame that finds another one has
  // entered, left or changed rooms.
  std::optional<std::string> last_room_code;
  canvas::PageLoad pages;
  canvas::BoardDrawState canvas;
  // The comment the activity page opened the score at (page, pin in the page's own frame): held
  // while the board brings its pin into view, and once the pin is centred handed on in the next
  // frame, which scrolls to it, so that its spot pulses as after a jump from the comments panel.
  std::optional<std::pair<std::uint16_t, std::array<float, 2>>> revealing_comment;
  std::optional<std::pair<std::uint16_t, std::array<float, 2>>> revealed_comment;
  std::unique_ptr<canvas::PageTextureStore> textures = std::make_unique<canvas::RecordingTextureStore>();
  document_actions::autosave::AutosaveState autosave;
  // This frame's keys and wheel, gathered before the toolkit sees them.
  std::vector<platform::shell::KeyEvent> keys;
  // Every position the pointer was reported at since the last frame, in order.
  std::vector<platform::shell::Vec2> pointer_trail;
  float scroll_y = 0;
  bool command_held = false;
  // Who decides the layout, the user's own mode and the room's; and the view laid out this frame
  // (single pages or two-page spreads, with or without the cover alone).
  canvas::page_view::PageViewState page_view;
  canvas::BoardView view;
  // The view mode as decided this frame, `Book` kept apart from `Single` (both lay out a page
  // column): a change between any two keeps the current page in view.
  canvas::BoardView decided_view;
  // The page-turn pedal: the page of the spread it points at, its badge, its filter (held keys
  // and debounce clock), learning a key, and whether the window lost the keyboard this frame.
  std::optional<std::size_t> pedal_page;
  std::optional<canvas::pedal::PedalFlash> pedal_flash;
  shared::pedal::PedalFilterState pedal_filter;
  bool learning_pedal = false;
  std::optional<shared::pedal::StandardPedalKey> learned_key;
  bool focus_lost = false;
  // What the pedal took from the keys before any other reader saw them: the key it learned, and
  // the actions of its bound keys in the order pressed; carried out at the pedal's step.
  std::optional<canvas::pedal::Learned> pedal_learned;
  std::vector<shared::pedal::PedalAction> pedal_actions;
  // The tool in hand on the pages, and what it keeps between frames.
  std::unique_ptr<BoardTools> tools;
  // What the board drew in the last frame.
  canvas::BoardDrawn drawn;
  // The metronome's glow the last frame painted over the board (none without one), and the
  // rectangle it lit.
  std::optional<shared::metronome::MetronomeGlow> glow_drawn;
  std::optional<theme::Rect> glow_area;
  // Until the chrome shows toasts and a crash reporter sends reports, they are kept here, and
  // each is written to standard error.
  std::vector<std::string> toasts;
  // The time of the frame being run (seconds since the shell started), and the frame time the
  // newest toast was posted at: its three seconds count from then, even when the chrome, which
  // draws it, already ran in that frame.
  double frame_time = 0;
  // The same time on the frames' clock (none before the first frame).
  std::optional<platform::shell::Instant> frame_at;
  std::optional<double> last_toast_at;
  std::vector<std::string> crash_reports;
  // How many scrolls to a page were asked since the start, all through scroll_to_page below, and
  // whether the newest was a page step (a page key, the listening turn, the bar fixer) rather
  // than a jump: the dwell check tells the player's own turns from the application's jumps.
  std::uint64_t page_scrolls_asked = 0;
  bool page_step_asked = false;
  // How many page moves the other features asked through the ScrollToPage command.
  std::uint64_t page_moves_commanded = 0;
};

// The one road to scrolling the board to a page: the page keys and field, the page list, a far
// jump, a bar to fix, a playing score, the pedal and the listening turns all end here, and the
// board's frame brings the page to the top of the view and settles. Outside the board a feature
// asks for a page through the ScrollToPage command (frame/commands.hpp), which the board carries
// out with these. `unless_pending` leaves a
// scroll already asked in place (keeping the page in view across a change of layout must not
// undo a turn asked in the same frame).
void scroll_to_page(BoardState& board, std::size_t page, bool unless_pending = false);
// Turns one page or spread of the layout shown on from the current page (back when not
// `forward`): the page reached becomes the current one and the board scrolls to it; false when
// the page did not change (no pages, or at the end in that direction), and then nothing is
// scrolled.
bool step_page(BoardState& board, bool forward);
// The same in the layout `view` (the one the caller works out as shown now).
bool step_page(BoardState& board, bool forward, const canvas::BoardView& view);
// Makes `page` the current one and scrolls to it.
void turn_to_page(BoardState& board, std::size_t page);
// Marks the page asked for last as a page step (see `page_step_asked`).
void mark_page_step(BoardState& board);

// Until the chrome shows toasts and a crash reporter sends reports, the board keeps them, and
// each is written to standard error.
void show_toast(BoardState& board, std::string text);
// `user`: the settings' user name now, the one the report goes under (may be empty); `repaint`
// is what the report's network thread may ask of the window.
void report_crash(BoardState& board, std::string text, std::string user, std::function<void()> repaint = {});

// The tool in hand starts afresh, as for a newly opened score.
void reset_tools(BoardState& board);

}  // namespace client::board

// The application's own names for the board's state and its one road to a page.
namespace client::app {
using ::client::board::BoardState;
using ::client::board::FrameCtx;
using ::client::board::report_crash;
using ::client::board::reset_tools;
using ::client::board::step_page;
using ::client::board::scroll_to_page;
using ::client::board::show_toast;
using ::client::board::turn_to_page;
}  // namespace client::app
