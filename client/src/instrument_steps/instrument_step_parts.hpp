#pragma once
// What the instrument step's own files share (instrument_step.cpp, instrument_step_dials.cpp and
// instrument_step_inspectors.cpp): the page tools' run calls the dials and inspectors that open
// over the page, and the frame shows them.
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::instrument_steps {

using ::client::instrument_frame::InstrumentTools;

namespace instrument_step_parts {

// The document changed this frame (it is broadcast and saved).
void mark_changed(const Deps& d);
// The board's clip on screen: the canvas's visible rectangle of the last frame, else the window.
theme::Rect board_clip(const Deps& d);
// The next frame is wanted (a dial is shown, or waits for the buttons to go up).
void mark_repaint(const Deps& d);

// A press the palette or the guide dial took: its release reaches no page tool.
void take_press(InstrumentTools& it, bool& flag);
// The press taken is over once the buttons are seen up with nothing released, or once a new
// press begins in a later frame.
void forget_taken_press(InstrumentTools& it);

// A double click on a keyboard or fingerboard diagram opens its inspector on it; a click of the
// fingerboard tool on bare paper opens the inspector on a new, blank diagram. True when an
// inspector opened.
bool open_diagram_inspector(const Deps& d, const tools::PageToolInput& in, tools::ToolType tool,
                            instrument_tools::StampTarget& target);
// A double click on a selected chord diagram opens its editor on a copy of it; true when it did.
bool reopen_selected_chord_diagram(const Deps& d, const tools::PageToolInput& in, tools::ToolType tool);
// After the board: an inspector whose page is gone closes, what it holds written.
void diagram_inspectors(const Deps& d, platform::shell::Frame& f);
// The steps of a page's overlay pass that belong to the instrument tools: the fingerboard's and
// the keyboard's inspectors, the piano guide dial (true when a guide was stored) and the notation
// palette, each shown over its own page.
void fingerboard_editor_page(const Deps& d, const canvas::paint::PagePlacement& p);
void keyboard_editor_page(const Deps& d, const canvas::paint::PagePlacement& p);
// The stamp dial or pie menu a press of the piano and fingering stamp tools opened, as this
// frame's drag lights it.
void paint_stamp_dial(const Deps& d, const InstrumentTools& it);
bool piano_guide_dial_page(const Deps& d, const canvas::paint::PagePlacement& p);
// A barre the Mover's double click named for relabelling: once the buttons are up the barre dial
// opens on that barre, and a pick there gives it a new label. Another tool forgets the name.
void open_relabelled_barre_dial(const Deps& d, const tools::PageToolInput& in, tools::ToolType tool);
// Whether this frame double-clicks a notation stamp with the Mover or the notation tool: the
// Mover's page handler opens the palette on it, and the stamp dials leave the press alone.
bool stamp_double_clicked(const Deps& d, const tools::PageToolInput& in, const tools::HitSearch& hits,
                          tools::ToolType tool);
// The notation palette's window beside its anchor on its page.
void notation_palette_page(const Deps& d, const canvas::paint::PagePlacement& p);

}  // namespace instrument_step_parts
}  // namespace client::instrument_steps
