#pragma once
// One page's input for the page tools, block by block in a fixed order: ink, texts, comments,
// audio pins, slurs, rulers, tapes, voice taps, the diagram editors, the double click on a text,
// the general click that selects and opens pins, the rubber-band placements, the bar fixer and
// the passage audition, the guides, and voice traces. The Eraser, the Mover's drags and the stamp
// dials have handlers of their own.
#include <functional>
#include <optional>

#include "client/src/app/frame/frame_ctx.hpp"
#include "client/src/tools/audition_input.hpp"
#include "client/src/tools/hit_hooks.hpp"
#include "client/src/tools/ink.hpp"
#include "client/src/tools/pins.hpp"
#include "client/src/tools/placement.hpp"
#include "client/src/tools/voice.hpp"

namespace client::tools {

// The blocks of a page's input that belong to the tools above this module, filled afresh each
// frame by those tools and run by `page_basic_tools` at their places among the others. Each block
// keeps its own guards; one left unset does nothing.
struct InstrumentBlocks {
  // The chord-diagram tool's free click: its editor opens there on a new diagram.
  std::function<void(const PageToolInput&, const HitSearch*, ToolType)> chord_diagram_click;
  // The double click that edits a selected chord diagram, fingerboard or keyboard diagram, and
  // the fingerboard tool's free click that starts a new fingerboard.
  std::function<void(const PageToolInput&, ToolType)> diagram_editors;
  // The bowed-string, piano and hairpin guides dragged out (and a pedal line's notches); true
  // when the document changed.
  std::function<bool(const PageToolInput&, ToolType)> guides;
};

struct PageTools {
  InkState ink;
  PinState pins;
  RubberBands bands;
  VoiceTrace voice_trace;
  RubberBandActions actions;
  InstrumentBlocks blocks;
  AuditionInput audition;
  bool dial_idle = true;  // the magic-pen dial is idle or open (not held, not picked)
  // A dial of the magic pen or the barre dial owns the press, or the canvas has taken the pointer
  // for itself: the basic tools sit the frame out, so that a click on a dial opens no pin and taps
  // no tape beneath it.
  bool pointer_taken = false;
  // The second selection: the mark a primary click took up on a board that takes changes, until a
  // press where nothing may be taken up lets go of both selections.
  std::optional<SelectedItem> held;
  // The drag on now took up the selection at its start, with the tool in hand: until the button
  // is let go the drag moves it, whatever the tool.
  bool carrying = false;
  std::optional<std::string> last_voice_mark;  // the id of the voice highlight placed last
  // The barre placed last with the barre dial: the barre row's label change rewrites it when no
  // barre is selected.
  std::optional<std::string> last_dial_barre;
};

struct PageToolsTarget {
  InkTarget& ink;
  PinTarget& pins;
  PlaceTarget& place;
  VoiceTarget& voice;
  AuditionOps* audition = nullptr;  // none: not available
};

// The application state the page tools read and write this frame, as the board hands it: the
// tool in hand, the tools' memory between frames, the records their blocks write into (the mark
// search among them, with the pins'), and the rehearsal timeline's lock.
struct PageToolsApp {
  ToolType tool = ToolType::None;
  PageTools& tools;
  PageToolsTarget& target;
  bool tools_locked = false;  // the rehearsal timeline is open: no new marks, no editors
};

// One page's blocks for one frame. `gui` is the toolkit's key state and clock; a block that
// changes the document sets the frame's document-changed flag, so that the frame's update goes
// out to the room.
void page_basic_tools(PageToolsApp& app, const PageGui& gui, app::frame::FrameCtx& frame, const PageToolInput& in);

}  // namespace client::tools
