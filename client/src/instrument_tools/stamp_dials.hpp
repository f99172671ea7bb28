#pragma once
// The per-page input of the tools that place a mark with one press, most through a radial dial
// that opens under the pointer: the three guitar fingering stamps, the piano dials and the click
// gestures of the string stamps. One dial state serves the whole application; a dial opened on
// one page ignores every other page until it is released on its own page.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/model/stamps.hpp"
#include "client/src/sidecar/sidecar_types.hpp"
#include "client/src/tools/hit_hooks.hpp"
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::instrument_tools {

class InstrumentEdits;

using tools::PageToolInput;
using tools::ToolType;
using tools::Vec2;

enum class DialPhase : uint32_t { Idle = 0, Pressed = 1, Open = 2 };

struct StampDialState {
  DialPhase phase = DialPhase::Idle;
  Vec2 origin{};       // screen points: the press point and the dial's centre
  uint32_t page = 0;   // the page of the press
  double started = 0;  // the press's time on the toolkit's clock, seconds
};

// Pointer facts of the frame that the page's response does not carry.
struct PointerFrame {
  bool any_released = false;              // any pointer button went up this frame
  bool any_click = false;                 // the pointer reports a click of any button
  bool secondary_button_clicked = false;  // the secondary button clicked
};

inline constexpr float kOpenDistance = 5.0f;    // points a press moves before its dial opens
inline constexpr double kOpenDelay = 0.075;     // seconds before a held press opens its dial
inline constexpr double kPaintDelay = 0.125;    // seconds before an open dial is painted
inline constexpr float kPianoDeadZone = 14.0f;  // points; inside it the remembered value is placed

// Whether at least `delay` seconds lie between two readings of the toolkit's clock (seconds in
// double precision, so a microsecond is allowed for the rounding of the subtraction).
inline bool elapsed(double since, double now, double delay) { return now - since >= delay - 1e-6; }

// The direction of an offset on screen (y grows downward).
enum class Quadrant { Up, Right, Down, Left };
Quadrant quadrant_of(Vec2 d);
// The sixth 0..5 of the clockwise angle from straight up, 60° each.
int sixth_of(Vec2 d);

// What a release on an open fingering dial picks from the offset d (nothing: no mark).
std::optional<model::ZorvFinger> zorv_pick(Vec2 d);
std::optional<model::LhFinger> lh_pick(Vec2 d);
std::optional<model::StringNumber> string_pick(Vec2 d);

// A guitar fingering value: the finger or number's index in its tool's enum.
struct FingeringChoice {
  ToolType tool = ToolType::ZorvStamp;
  uint8_t value = 0;
  Vec2 at{};  // screen point
};

// A dial to paint this frame: its centre and the pointer's offset from it.
struct DialPaint {
  ToolType tool = ToolType::None;
  Vec2 centre{};
  Vec2 offset{};
};

struct FingeringStep {
  std::optional<FingeringChoice> place;
  std::optional<DialPaint> paint;
};

// One frame of a guitar fingering stamp's dial on one page. `has_selection`: something is
// selected. The diagnostic line of the right-hand stamp goes to `trace` when it is set.
FingeringStep fingering_dial_step(ToolType tool, const PageToolInput& in, const PointerFrame& pf, const tools::PageGui& gui, bool has_selection,
                                  StampDialState& dial, std::FILE* trace = nullptr);

// Where the fingering stamps' writes go.
struct StampTarget {
  platform::crdt::Doc& doc;
  sidecar::SidecarState& state;
  std::string local_user;
  std::array<uint8_t, 4> color = {0, 0, 0, 255};  // the armed stamp colour
  float size = 20.0f;                             // the armed stamp size
  std::optional<tools::SelectedItem>* last_placed = nullptr;
  std::optional<tools::SelectedItem>* selection = nullptr;
  std::function<std::string()> new_id;  // unset: a time-ordered UUID
  std::function<void()> broadcast;      // sends the change to the room; unset: not in a room
  // Closes the undo manager's capture so that the next write is an undo step of its own.
  std::function<void()> close_undo_step;
  // Whether the local user may change an existing mark (shown, not hidden-private, author not
  // blocked, movable by this user); unset: every mark may be changed.
  std::function<bool(std::string_view id, std::string_view author)> may_change;
  // The application's operations on the guides and diagrams, which the tools' input asks of it
  // (instrument_edits.hpp); none: the tools call their modules' functions themselves.
  const InstrumentEdits* edits = nullptr;
  // The search that also removes a mark with what belongs to it (the hit test's): an editor
  // emptied of its diagram removes the diagram through it; none: the diagram stays.
  const tools::HitSearch* hits = nullptr;

  bool allowed(std::string_view id, std::string_view author) const { return !may_change || may_change(id, author); }
  void undo_boundary() const {
    if (close_undo_step) close_undo_step();
  }
};

// A write transaction on the target's document. Another transaction still open here is a fault
// of the caller: the program stops, naming `what` and what was `done` to it, rather than drop the
// user's mark.
platform::crdt::TransactionMut open_write(StampTarget& t, const char* what, const char* done = "written");

// Writes a fingering stamp at a page fraction of the view: one transaction into its map and the
// sidecar state, the last placed mark set (the selection is left alone), then the room told. No
// undo step is closed here. Returns the new id; empty for a tool that is no fingering stamp. A
// string number's id begins with `string_prefix` ("str-" from the dials, "string-" from the magic
// pen's ring); the others begin "zorv-" and "lh-".
std::string place_fingering_stamp(StampTarget& target, ToolType tool, uint16_t page, Vec2 pos, uint8_t value,
                                  std::string_view string_prefix = "str-");

}  // namespace client::instrument_tools
