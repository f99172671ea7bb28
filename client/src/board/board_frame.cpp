// The board installed into the frame: each of its steps bound to the board's state and to what
// it is handed, and the commands that move the board carried out here, where the board's one
// road to a page is.
#include <chrono>
#include <utility>

#include "client/src/board/board_inputs.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/canvas/canvas_state.hpp"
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
  commands::Commands& queue = *deps.queue;
  const std::size_t from = queue.queued.size();
  call(queue);
  if (deps.carry_out_asked) deps.carry_out_asked(from);
}

// Fills `slot` with `step` over the view gathered when it runs.
void fill(BoardState& b, const Deps& deps, frame::Registry& slots, std::string_view slot, Step step) {
  slots.fill(slot, [&b, deps, step](platform::shell::Frame& f) {
    const BoardInputs in = deps.inputs();
    asking(deps, [&](Out& out) { step(b, in, out, f); });
  });
}

// The page layouts of the room arrive with its messages, read against the room in view when
// each arrives.
void listen_to_room(BoardState& b, const Deps& deps) {
  canvas::page_view::PageViewState& s = b.page_view;
  if (s.takes_messages || !deps.listen_to_room) return;
  deps.listen_to_room([&b, inputs = deps.inputs](const rm::MessagePayload& m) {
    return take_layout_message(b, inputs().room_code, m);
  });
  s.takes_messages = true;
}

}  // namespace

void install(BoardState& b, const Deps& deps, frame::Registry& slots) {
  slots.fill("crop and rotation", [&b, deps](platform::shell::Frame& f) {
    listen_to_room(b, deps);
    BoardInputs in = deps.inputs();
    if (deps.me) in.me = deps.me();
    if (in.room_code && deps.following_presenter) in.following_presenter = deps.following_presenter();
    in.send_to_room = deps.send_to_room;
    asking(deps, [&](Out& out) { crop_and_turn(b, in, out, f); });
  });
  slots.fill("pedal", [&b, deps](platform::shell::Frame& f) {
    BoardInputs in = deps.inputs();
    if (deps.pedal_gate) in.pedal_gate = deps.pedal_gate(f);
    asking(deps, [&](Out& out) { pedal(b, in, out, f); });
  });
  slots.fill("frame prologue", [&b, deps](platform::shell::Frame& f) {
    BoardInputs in = deps.inputs();
    in.account_screens_take_window = b.account_screens_take_window && b.account_screens_take_window();
    asking(deps, [&](Out& out) { prologue(b, in, out, f); });
  });
  fill(b, deps, slots, "zoom", zoom);
  fill(b, deps, slots, "page loader", drain_pages);
  slots.fill("canvas", [&b, deps](platform::shell::Frame& f) {
    const BoardInputs in = deps.inputs();
    const CanvasInputs canvas_in = draws_canvas(b, in, f) && deps.canvas_inputs ? deps.canvas_inputs(f) : CanvasInputs{};
    asking(deps, [&](Out& out) { draw_canvas(b, in, canvas_in, out, f); });
  });
  fill(b, deps, slots, "pedal badge", render_pedal_flash);
  fill(b, deps, slots, "frame epilogue", epilogue);
  slots.fill("end of frame", [&b, deps](platform::shell::Frame& f) {
    const BoardInputs in = deps.inputs();
    asking(deps, [&](Out& out) { end_of_frame(b, in, out, f); });
    // A sidecar written on its own thread is told once it has ended: the library's note of it,
    // or the failure's toast.
    if (b.autosave.handed && deps.autosave_outlets) {
      if (document_actions::autosave::take_written(b.autosave, deps.autosave_outlets(), /*wait=*/false))
        f.request_repaint();
      else
        f.request_repaint_after(std::chrono::milliseconds(100));
    }
  });
  fill(b, deps, slots, "woodwork", paint_woodwork);
  fill(b, deps, slots, "full glyph set", take_full_fonts);

  // Whatever asks for a page from outside the board (a comment's pin, a room's jump, a layer's
  // link) asks through the queue; the board carries it out at once on its one road.
  slots.handle_at_once(commands::Command::ScrollToPage, [&b](const commands::Queued& q) {
    if (const auto* p = std::get_if<commands::PageIndex>(&q.payload)) scroll_to_page(b, p->page);
  });
  slots.handle_at_once(commands::Command::ScrollBoardBy, [&b](const commands::Queued& q) {
    if (const auto* by = std::get_if<commands::ScrollBy>(&q.payload)) b.canvas.pending_scroll += by->heights;
  });
  // A follower takes the presenter's zoom without the re-render's delay being a change of its own.
  slots.handle_at_once(commands::Command::SetFollowZoom, [&b, inputs = deps.inputs](const commands::Queued& q) {
    const auto* z = std::get_if<commands::ZoomAt>(&q.payload);
    if (!z) return;
    if (canvas::DocumentState* document = inputs().document) document->zoom_factor = z->zoom;
    b.pages.zoom_timers.zoom_changed(z->at);
  });
  slots.handle_at_once(commands::Command::ArmZoomSpanWrite, [&b](const commands::Queued& q) {
    if (const auto* t = std::get_if<commands::At>(&q.payload)) b.pages.zoom_timers.span_changed(t->at);
  });
  slots.handle_at_once(commands::Command::CancelZoomSpanWrite,
                       [&b](const commands::Queued&) { b.pages.zoom_timers.cancel_span_write(); });
}

}  // namespace client::board
