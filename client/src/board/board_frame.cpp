// The board installed into the frame: each of its steps bound to the board's state and to what
// it is handed, and the commands that move the board carried out here, where the board's one
// road to a page is.
#include <chrono>
#include <utility>

#include "client/src/board/board_inputs.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_view.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/registry.hpp"
#include "platform/src/shell/app.hpp"

namespace client::board {

namespace commands = ::client::frame::commands;
namespace rm = shared::room_messages;

namespace {

using Step = void (*)(BoardState&, const BoardInputs&, Out&, platform::shell::Frame&);

// One call of a board step over what it reads, then what it queued, carried out at once.
template <class Call>
void asking(const Deps& deps, Call&& call) {
  commands::Commands& queue = deps->queue();
  const std::size_t from = queue.queued.size();
  call(queue);
  deps->carry_out_asked(from);
}

// Fills `slot` with `step` over the view gathered when it runs.
void fill(BoardState& b, const Deps& deps, frame::Registry& slots, std::string_view slot, Step step) {
  slots.fill(slot, [&b, deps, step](platform::shell::Frame& f) {
    const BoardInputs in = deps->inputs();
    asking(deps, [&](Out& out) { step(b, in, out, f); });
  });
}

// The page layouts of the room arrive with its messages, read against the room in view when
// each arrives.
void listen_to_room(BoardState& b, const Deps& deps) {
  canvas::page_view::PageViewState& s = b.page_view;
  if (s.takes_messages) return;
  deps->listen_to_room([&b, deps](const rm::MessagePayload& m) {
    return take_layout_message(b, deps->inputs().room_code, m);
  });
  s.takes_messages = true;
}


using commands::Command;
using ShellKey = platform::shell::Key;
namespace gates = ::client::frame::commands::gates;

// The page keys and the page view's. The page keys do not look at the keyboard focus: they run
// before any window is laid out, so a text field never sees them. (The zoom's keys are no rows:
// the zoom input reads them itself.)
constexpr commands::Row kKeys[] = {
    {Command::NextPage, {commands::cmd(ShellKey::ArrowRight)}, 1, TESSALINE_COMMAND_KEY "+Right"},
    {Command::PreviousPage, {commands::cmd(ShellKey::ArrowLeft)}, 1, TESSALINE_COMMAND_KEY "+Left"},
    {Command::TogglePageView, {commands::cmd(ShellKey::Num2, commands::kAlt)}, 1, TESSALINE_COMMAND_KEY "+Alt+2"},
};

// The commands the board carries out in the commands step (the View menu's zoom entries among
// them).
void hand_in_handlers(BoardState& b, const Deps& deps, frame::Registry& slots) {
  slots.keys(kKeys);
  for (Command c : {Command::NextPage, Command::PreviousPage})
    slots.handle(c, [deps](const commands::Queued& q, platform::shell::Frame& f) {
      deps->step_page(q.command == Command::NextPage);
      f.request_repaint();
    });
  slots.handle(Command::TogglePageView,
               [deps](const commands::Queued&, platform::shell::Frame&) { deps->toggle_page_view(); });
  for (Command c : {Command::ZoomIn, Command::ZoomOut, Command::ResetZoom})
    slots.handle(c, [&b, deps](const commands::Queued& q, platform::shell::Frame& f) {
      const BoardInputs in = deps->inputs();
      const canvas::ZoomStep step = q.command == Command::ZoomIn    ? canvas::ZoomStep::In
                                    : q.command == Command::ZoomOut ? canvas::ZoomStep::Out
                                                                    : canvas::ZoomStep::Reset;
      zoom_to(b, in, f, canvas::stepped_zoom(in.document->zoom_factor, step));
    });
  slots.handle(Command::DeleteSelection,
               [&b, deps](const commands::Queued&, platform::shell::Frame& f) {
                 // The deletion went to the room as it was made: nothing is left for the epilogue.
                 if (b.tools && deps->delete_selection()) f.request_repaint();
               });
}

// One page move asked of the board.
void move_to_page(BoardState& b, const commands::PageScroll& p) {
  using commands::PageMove;
  ++b.page_moves_commanded;
  if (p.unless_pending && b.canvas.scroll_request) return;
  const std::uint64_t asked = b.page_scrolls_asked;
  switch (p.move) {
    case PageMove::Jump: scroll_to_page(b, p.page); break;
    case PageMove::Turn: turn_to_page(b, p.page); break;
    case PageMove::SpreadForward:
    case PageMove::SpreadBack: (void)step_page(b, p.move == PageMove::SpreadForward); break;
  }
  if (p.page_step && b.page_scrolls_asked != asked) mark_page_step(b);
}

}  // namespace

void install(BoardState& b, const Deps& deps, frame::Registry& slots) {
  slots.bind("board", deps.host.get());
  // The host's question over other people's marks the eraser met.
  slots.window("Erase others' marks", frame::Modality::Modal, [&b] { return b.tools && b.tools->owner_erase.owner_erase_prompt; });
  slots.fill("crop and rotation", [&b, deps](platform::shell::Frame& f) {
    listen_to_room(b, deps);
    // The crop asks only whether a fit to a presenter's framing is still to come; who the user is
    // and whom they follow are asked where the board decides its view.
    BoardInputs in = deps->inputs();
    in.presenter_viewport_pending = deps->presenter_viewport_pending();
    asking(deps, [&](Out& out) { crop_and_turn(b, in, out, f); });
  });
  fill(b, deps, slots, "pedal", pedal_frame);
  slots.fill("frame prologue", [deps](platform::shell::Frame& f) { deps->frame_prologue(f); });
  slots.end_frame_after("frame prologue", [&b] { return !b.frame.has_value(); });
  fill(b, deps, slots, "room change", notice_room_change);
  slots.fill("zoom", [deps](platform::shell::Frame& f) { deps->capture_zoom_input(f); });
  fill(b, deps, slots, "page loader", drain_pages);
  slots.fill("canvas", [deps](platform::shell::Frame& f) { deps->render_board(f, board_panel_area(f)); });
  // The page loader renders the pages nearest the current page first.
  slots.fill("shared current page", [&b](platform::shell::Frame&) {
    if (b.pages.page_count() > 0) b.pages.current_page->store(static_cast<std::uint32_t>(b.canvas.current_page));
  });
  fill(b, deps, slots, "metronome glow", paint_metronome_glow);
  fill(b, deps, slots, "pedal badge", render_pedal_flash);
  slots.fill("frame epilogue", [&b, deps](platform::shell::Frame& f) {
    const BoardInputs in = deps->inputs();
    asking(deps, [&](Out& out) { frame_epilogue(b, in, *deps.host, out, f); });
  });
  slots.fill("end of frame", [&b, deps](platform::shell::Frame& f) {
    const BoardInputs in = deps->inputs();
    asking(deps, [&](Out& out) { end_of_frame(b, in, out, f); });
  });
  fill(b, deps, slots, "woodwork", paint_woodwork);
  fill(b, deps, slots, "full glyph set", take_full_fonts);

  // Whatever asks for a page from outside the board (a comment's pin, a room's jump, a layer's
  // link, a playing score, the pedal's and the listening turns, a bar to fix, an opened score)
  // asks through the queue; the board carries it out on its one road when the queue is next
  // carried out.
  slots.handle_at_once(commands::Command::ScrollToPage, [&b](const commands::Queued& q) {
    if (const auto* p = std::get_if<commands::PageScroll>(&q.payload)) move_to_page(b, *p);
  });
  slots.handle_at_once(commands::Command::ScrollBoardBy, [&b](const commands::Queued& q) {
    if (const auto* by = std::get_if<commands::ScrollBy>(&q.payload)) {
      b.canvas.pending_scroll += by->heights;
      b.canvas.pending_scroll_x += by->across;
    }
  });
  // A follower's fit is no change of the user's: it stamps no zoom change, so it starts no
  // re-render (the pages keep their images, stretched, until the user zooms) and is not written
  // to the room as the follower's own span.
  slots.handle_at_once(commands::Command::SetFollowZoom, [deps](const commands::Queued& q) {
    const auto* z = std::get_if<commands::ZoomTo>(&q.payload);
    if (!z) return;
    if (canvas::DocumentState* document = deps->inputs().document) document->zoom_factor = z->zoom;
  });
  slots.handle_at_once(commands::Command::ArmZoomSpanWrite, [&b](const commands::Queued& q) {
    if (const auto* t = std::get_if<commands::At>(&q.payload)) b.pages.zoom_timers.span_changed(t->at);
  });
  slots.handle_at_once(commands::Command::CancelZoomSpanWrite,
                       [&b](const commands::Queued&) { b.pages.zoom_timers.cancel_span_write(); });
  // The board shows the toasts the features ask for.
  slots.handle_at_once(commands::Command::ShowToast, [&b](const commands::Queued& q) {
    if (const auto* text = std::get_if<commands::Text>(&q.payload)) show_toast(b, text->text);
  });
  hand_in_handlers(b, deps, slots);
}

app::frame::FrameCtx* frame_prologue(BoardState& b, const Deps& deps, platform::shell::Frame& f) {
  const BoardInputs in = deps->inputs();
  asking(deps, [&](Out& out) { frame_prologue(b, in, out, f); });
  return b.frame ? &*b.frame : nullptr;
}

void capture_zoom_input(BoardState& b, const Deps& deps, platform::shell::Frame& f) {
  const BoardInputs in = deps->inputs();
  asking(deps, [&](Out& out) { capture_zoom_input(b, in, out, f); });
}

}  // namespace client::board
