#pragma once
// The score playhead handle on one page: how the page's area reads the pointer, and which of the
// handle's records a press, a drag and a release change. Playback turns the drag into a place to
// play from; this says only who holds the handle and when the page's tools leave the pointer alone.
#include <cstdint>
#include <optional>

#include "client/src/theme/shapes.hpp"

namespace client::canvas::score_dial {

// The pointer as the handle reads it: any button pressed this frame, where the pointer is, any
// button down.
struct DialPointer {
  bool pressed = false;
  theme::Vec2 at;
  bool down = false;
};
DialPointer read_pointer();

enum class HandleState : std::uint8_t { None, Armed, Dragging };

// Which page area holds the handle. `owner` is the area that armed the drag; `handle_press` the
// area whose handle box was pressed.
struct HandleRecords {
  HandleState state = HandleState::None;
  std::uint32_t owner = 0;
  std::optional<std::uint32_t> handle_press;
};

enum class HandleCursor : std::uint8_t { None, Grab, Grabbing };

// What the handle does on one page area this frame.
struct HandleFrame {
  bool skip_tools = false;  // the page's tools, pick-up and stamp ghost get no input this frame
  bool armed = false;       // the drag was armed now: any place stored before is dropped
  bool track = false;       // the owner's drag goes on: the pointer gives the place to play from
  bool ended = false;       // the owner's drag ended: the state is none again
  HandleCursor cursor = HandleCursor::None;
};

// One page area's step. `box` is the handle's hit box when this page shows the playhead;
// `drag_started` and `dragging` are the area's own drag this frame.
HandleFrame handle_step(HandleRecords& r, std::uint32_t area, const std::optional<theme::Rect>& box,
                        const DialPointer& pointer, bool drag_started, bool dragging);

}  // namespace client::canvas::score_dial
