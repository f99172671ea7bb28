/*
 * Fills named slots of the frame registry with the overlays' work, so that each part runs when its
 * slot is called with the frame. The slots share one OverlaysState by reference and gather their
 * view of board and room through Deps on every call. What some parts ask of other features goes
 * into a command queue and is carried out as soon as the part returns. Room messages come in
 * through a handler that the clock slot adds to the room.
 */
#include "client/src/overlays/overlays.hpp"

#include "client/src/board/board_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/state_free.hpp"
#include "client/src/overlays/overlays_room.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/sync/room_session.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::overlays {

namespace rm = shared::room_messages;

frame::OwnedState<OverlaysState> make_state() { return frame::OwnedState<OverlaysState>(new OverlaysState()); }

namespace {

// One call of a part over the view gathered now, then what it asked of the others, at once.
template <class Call>
void asking(const Deps& deps, Call&& call) {
  commands::Commands& queue = deps->queue();
  // Marks where this call's commands begin: with 3 already queued, 3 is passed on, the index of
  // the first one added here.
  const std::size_t from = queue.queued.size();
  call(queue);
  deps->carry_out_asked(from);
}

// The room's messages of the overlays: other boards' viewports and the presenter's flashes.
bool take_message(OverlaysState& o, const Deps& deps, const rm::MessagePayload& m) {
  if (const auto* u = std::get_if<rm::ViewportUpdate>(&m)) {
    deps->apply_viewport_update(*u);
    return true;
  }
  if (const auto* fl = std::get_if<rm::PresenterFlash>(&m)) {
    room::take_flash(o, deps->room_inputs(), *fl);
    return true;
  }
  return false;
}

}  // namespace

void jump_to_comment(OverlaysState& o, const Deps& deps, std::uint16_t page, float x, float y) {
  // Page indexes start at zero: on a board of 5 pages, 5 is refused, and neither the jump nor the
  // flash happens.
  if (page >= deps->board().pages.page_count()) return;
  asking(deps, [&](commands::Commands& out) { commands::ask_page(out, {page, commands::PageMove::Jump}); });
  o.comment_flash = PendingCommentFlash{page, x, y};
}

// The slots and the message handler keep a reference to `o`, so it must outlive both; `deps` is
// copied into each.
void install(OverlaysState& o, const Deps& deps, frame::Registry& slots) {
  slots.bind("overlays", deps.host.get());
  slots.fill("overlay clock", [&o, deps](platform::shell::Frame& f) {
    // Without this flag every frame would add another handler to the room.
    if (!o.takes_messages) {
      deps->room().feature_messages.push_back(
          [&o, deps](const rm::MessagePayload& m) { return take_message(o, deps, m); });
      o.takes_messages = true;
    }
    room::clock(o, deps->room_inputs(), f);
  });
  slots.fill("page overlays", [&o, deps](platform::shell::Frame& f) {
    const OverlaysLayersInputs shown = deps->layers_inputs(true);
    if (!layers::read_comments(o, shown)) return;
    // The request is emptied before the search, so an id that is not among the shown comments is
    // dropped, not tried again. While read_comments returns false it stays set.
    if (const auto focus = std::exchange(o.comment_focus, std::nullopt))
      for (const auto& s : shown.shown)
        if (s.comment.id == *focus) {
          jump_to_comment(o, deps, s.comment.page_index, s.comment.pos[0], s.comment.pos[1]);
          break;
        }
    // Gathered anew because the jump above has already had its page command carried out.
    const OverlaysLayersInputs in = deps->layers_inputs(false);
    const OverlaysLayersCalls& calls = deps->layers_calls();
    asking(deps, [&](commands::Commands& out) { layers::gather(o, in, calls, out, f); });
  });
  slots.fill("flashes", [&o, deps](platform::shell::Frame& f) {
    const OverlaysRoomInputs in = deps->room_inputs();
    if (in.board_frame) layers::prune_flashes(o, in, f, [&deps] { deps->watch_local_marks(); });
  });
  // The magic pen's frame, after the chrome and its bars (a tool taken up there ends a gesture in
  // this frame) and right before the board, which draws what the pen left.
  slots.fill("magic pen", [&o, deps](platform::shell::Frame& f) {
    if (!deps->room_inputs().board_frame) return;
    deps->pen_frame(f);
    layers::after_pen(o);
  });
  slots.fill("comment jump flash", [&o, deps](platform::shell::Frame& f) {
    if (o.comment_flash) layers::comment_jump_flash(o, deps->layers_inputs(false), f);
  });
  slots.fill("viewport report",
             [&o, deps](platform::shell::Frame& f) { room::report_viewport(o, deps->room_inputs(), f); });
  slots.fill("arrival toast", [&o, deps](platform::shell::Frame& f) {
    const OverlaysRoomInputs in = deps->room_inputs();
    asking(deps, [&](commands::Commands& out) { room::arrival_toast(o, in, out, f); });
  });
  slots.fill("mark arrivals", [&o, deps](platform::shell::Frame& f) {
    const OverlaysRoomInputs in = deps->room_inputs();
    asking(deps, [&](commands::Commands& out) { room::arrivals(o, in, out, f); });
  });
}

}  // namespace client::overlays

namespace client::frame {
// Instantiated here, where OverlaysState is a complete type.
template struct StateFree<overlays::OverlaysState>;
}  // namespace client::frame
