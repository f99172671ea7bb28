#pragma once
// The tool in hand acting on the pages shown: each page's input of the frame, as the toolkit saw
// it, goes through the page tools (ink, texts, pins, slurs, voice marks, rubber bands, the Mover
// and the Eraser), and what they are drawing is painted with the page's marks.
// This header holds what the board's own files call; the tools' state is in
// "client/src/board/board_tools_state.hpp", for the files that reach into it.
#include <functional>

#include "client/src/tools/access.hpp"
#include "client/src/tools/pins.hpp"

namespace client::canvas::paint {
struct PagePlacement;
struct MarksInProgress;
struct MarkupInput;
}  // namespace client::canvas::paint
namespace client::theme {
struct Rect;
}

namespace client::board {
struct BoardState;
struct BoardTools;
struct PageToolsInputs;
}

namespace client::app {

using ::client::board::BoardState;
class PdfViewerApp;
using ::client::board::BoardTools;
using ::client::board::PageToolsInputs;

// Who the user is to the marks right now: their name, their role in the room, the authors they
// blocked. What the board shows, moves and deletes is decided by it.
tools::AccessContext access_of(const PdfViewerApp& app);

// One page's tools for this frame, from inside the board's window, over the board's state and
// what they read of the others (gathered by board_calls.cpp for each page).
void run_page_tools(BoardState& b, const PageToolsInputs& in, const canvas::paint::PagePlacement& placement,
                    const theme::Rect& shown, canvas::paint::MarksInProgress& drawing);

// What is painted on each page besides the marks: the stored guides, chords, staves and
// diagrams of the instrument tools.
void install_tool_layers(PdfViewerApp& app, canvas::paint::MarkupInput& in);

// The board's tools, for the files that reach into them without the rest of the board's state.
BoardTools& board_tools(PdfViewerApp& app);

// Whether the tools are there and a mark is selected with the Mover.
bool mark_selected(const PdfViewerApp& app);

// A mark of the toolbar was armed: the selection goes, and so does an open notation palette.
void drop_selection_and_palette(BoardTools& tools);

// Deletes the mark the Mover has selected when the user may move it; true when one went.
bool delete_selected_markup(PdfViewerApp& app);
// The same over the tools: nothing goes while the marks are `locked` (a view-only room, the
// timeline showing a past moment); `forget` lets the other modules' slots go of the deleted mark.
bool delete_selected_markup(BoardTools& t, platform::crdt::Doc* doc, bool locked, const tools::AccessContext& access,
                            const std::function<void(const tools::SelectedItem&)>& forget);

// The Delete key on the board: the note picked with the staff tool goes, else the selected mark
// (when the user may move it). True when something went.
bool delete_picked_or_selected(PdfViewerApp& app);

// A mark was erased: every slot, edit and tape flash that remembers it lets it go.
void forget_erased(PdfViewerApp& app, const tools::SelectedItem& gone);
// The same for the tools' own slots and those of the other modules in `others`.
void forget_erased(BoardTools& t, tools::ErasedRefs others, const tools::SelectedItem& gone);

}  // namespace client::app
