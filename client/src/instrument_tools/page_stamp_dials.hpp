#pragma once
// One page's frame for the stamp tools: the guitar fingering dials, the piano dials, the pedal
// flip and the string stamps' clicks, routed to the operations that place or change each mark.
// Operations owned by other tools are handed in; an unset one answers "not available".
#include <functional>
#include <optional>
#include <string>

#include "client/src/instrument_tools/harmonic_tool.hpp"
#include "client/src/instrument_tools/keyboard_tool.hpp"
#include "client/src/instrument_tools/piano_mark_tool.hpp"
#include "client/src/instrument_tools/piano_stamp_tool.hpp"
#include "client/src/instrument_tools/stamp_dials.hpp"
#include "client/src/instrument_tools/violin_stamp_tool.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/tools/staff_frame.hpp"

namespace client::instrument_tools {

// A piano dial released this frame: the tool, the normalised origin and the pointer's offset.
struct PianoDialRelease {
  ToolType tool = ToolType::None;
  Vec2 pos{};
  Vec2 offset{};
};

struct PianoDialStep {
  std::optional<PianoDialRelease> release;
  std::optional<DialPaint> paint;
  bool opened = false;         // the dial opened this frame (the harmony track is to be cleared)
  std::optional<Vec2> offset;  // the pointer's offset while the dial is open on this page
};

bool piano_dial_tool(ToolType tool);

// One frame of a piano dial on one page. The piano dials open at once on a press inside the
// visible rect, and place on the release or click that ends the press.
PianoDialStep piano_dial_step(ToolType tool, const PageToolInput& in, const PointerFrame& pf, const tools::PageGui& gui, bool has_selection,
                              StampDialState& dial);

// The operations of other tools the stamp frame calls (page, normalised position, and for the
// click operations the page's width and height in screen points and the scale). Each returns
// the id it wrote, if any.
struct StampOps {
  // The notation palette: whether a toolbar symbol is armed or the palette is open already, and
  // opening it at a page and normalised position.
  std::function<bool()> notation_palette_busy;
  std::function<void(uint16_t, Vec2)> open_notation_palette;
  // The staff tool's state and writes; none: the staff tool does nothing.
  tools::staff::StaffContext* staff = nullptr;
  // The chord tool's operations: the chords click places or edits a symbol (the id it placed), and
  // the Mover's double click on a chord symbol opens its editor; unset: both do nothing.
  std::function<std::optional<std::string>(uint16_t page, float nx, float ny, float view_width, float view_height,
                                           float zoom)>
      chords_click;
  std::function<void(std::string_view id)> edit_chord;
};

struct StampDials {
  StampDialState dial;
  PianoRemembered piano;
  ViolinRemembered violin;
  PianoMarkRemembered marks;
  KeyboardTool keyboard;
  HarmonicTool harmonic;
  pk::HarmonyDialTrack harmony_track;  // followed while the harmony dial is open
  bool tools_locked = false;           // the rehearsal timeline's lock
  std::optional<DialPaint> paint;      // the dial to paint this frame, if any
};

// The whole frame for one page. Returns whether the document changed and waits for the frame's
// update (the frame's flag); a fingering stamp already sent through the target's room sender does not.
bool page_stamp_dials(ToolType tool, const PageToolInput& in, const PointerFrame& pf, const tools::PageGui& gui, bool has_selection,
                      StampDials& dials, StampTarget& target, const StampOps& ops, std::FILE* trace = nullptr);

}  // namespace client::instrument_tools
