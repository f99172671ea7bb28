#pragma once
// The overlays as the application composes them: their state's making, and their steps installed
// into the frame's slots over the state and the read views they are handed.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/overlays/overlays_layers.hpp"
#include "client/src/overlays/overlays_room_inputs.hpp"

namespace shared::room_messages {
struct ViewportUpdate;
}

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

// What the overlays' steps read of the others, bound once when they are installed; the
// application implements every call (app/overlays_calls.cpp).
class Host {
 public:
  virtual ~Host() = default;
  // The read views of the others, gathered afresh each time a step runs: the room part's, and the
  // layers' with the comments shown only for the part that reads them.
  virtual OverlaysRoomInputs room_inputs() const = 0;
  virtual OverlaysLayersInputs layers_inputs(bool comments) const = 0;
  // The overlays' parts that still see the whole application, as the layers call them.
  virtual const OverlaysLayersCalls& layers_calls() const = 0;
  // This participant's new marks announced to the room it is in.
  virtual void watch_local_marks() const = 0;
  // The magic pen's frame, whose files still read the application.
  virtual void pen_frame(platform::shell::Frame& f) const = 0;
  // The command queue, and the call that carries out at once what a step queued there from a
  // position on.
  virtual commands::Commands& queue() const = 0;
  virtual void carry_out_asked(std::size_t from) const = 0;
  // The room connection whose intake hands the overlays their messages.
  virtual sync::RoomSession& room() const = 0;
  // The board a comment's jump scrolls.
  virtual const board::BoardState& board() const = 0;
  // Another board's viewport as the room sent it, taken in (by way of the application).
  virtual void apply_viewport_update(const shared::room_messages::ViewportUpdate& u) const = 0;
};

// The record the overlays' steps are bound to.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// The board goes to a comment's page, and its spot pulses once the page is laid out.
void jump_to_comment(OverlaysState& o, const Deps& deps, std::uint16_t page, float x, float y);

// Fills "overlay clock" (the clock and, once, the room's intake of other boards' viewports and
// the presenter's flashes), "page overlays" (the board taken to the pending comment focus, then
// the layers' inputs), "magic pen" (the pen's frame), "comment jump flash" (after the board: a
// comment jumped to pulses once its page is reached), "viewport report", "arrival toast" and
// "mark arrivals".
void install(OverlaysState& o, const Deps& deps, frame::Registry& slots);

}  // namespace client::overlays
