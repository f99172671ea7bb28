#pragma once
// The overlays as the application composes them: their state's making, and their steps installed
// into the frame's slots over the state and the read views they are handed.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/overlays/overlays_layers.hpp"
#include "client/src/overlays/overlays_room_inputs.hpp"

namespace client::overlays {
struct OverlaysState;
}  // namespace client::overlays
namespace client::board {
struct BoardState;
}
namespace client::frame {
extern template struct StateFree<overlays::OverlaysState>;
}  // namespace client::frame

namespace client::overlays {

// The overlays' state, made and freed in this module's files (overlays_state.hpp).
frame::OwnedState<OverlaysState> make_state();

// What the overlays' steps are bound to when they are installed: the read views of the others,
// gathered afresh each time a step runs (the room part's, and the layers' with the comments shown
// only for their part before the magic pen); the magic pen's frame, whose files still read the
// application; the command queue and the call that carries out at once what a step queued there
// from a position on; and the room connection whose intake hands the overlays their messages.
struct Deps {
  std::function<OverlaysRoomInputs()> room_inputs;
  std::function<OverlaysLayersInputs(bool comments)> layers_inputs;
  std::function<OverlaysLayersCalls()> layers_calls;
  std::function<void(platform::shell::Frame&)> pen_frame;
  commands::Commands* queue = nullptr;
  std::function<void(std::size_t from)> carry_out_asked;
  sync::RoomSession* room = nullptr;
  // The board a comment's jump scrolls, and the speed trap told that the jump was no turn.
  board::BoardState* board = nullptr;
  std::function<void()> note_jump;
};

// The board goes to a comment's page, and its spot pulses once the page is laid out.
void jump_to_comment(OverlaysState& o, const Deps& deps, std::uint16_t page, float x, float y);

// Fills "overlay clock" (the clock and, once, the room's intake of other boards' viewports and
// the presenter's flashes), "page overlays" (the layers' inputs, the magic pen's frame), "viewport
// report" and "mark arrivals", and carries out at once ShowComment.
void install(OverlaysState& o, const Deps& deps, frame::Registry& slots);

}  // namespace client::overlays
