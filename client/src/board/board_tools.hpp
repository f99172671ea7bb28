#pragma once
// The tool in hand acting on the pages shown: each page's input of the frame, as the toolkit saw
// it, goes through the page tools (ink, texts, pins, slurs, voice marks, rubber bands, the Mover
// and the Eraser), and what they are drawing is painted with the page's marks.
// This header holds what the board's own files call; the tools' state is in
// "client/src/board/board_tools_state.hpp", for the files that reach into it.
#include <span>
#include <functional>

#include "client/src/tools/access.hpp"
#include "client/src/tools/pins.hpp"

namespace client::canvas::paint {
struct PagePlacement;
struct MarksInProgress;
}  // namespace client::canvas::paint
namespace client::theme {
struct Rect;
}

namespace client::board {

struct BoardState;
struct BoardTools;
struct PageToolsInputs;
class PageToolsCalls;

// One page's tools for this frame, from inside the board's window, over the board's state and
// what they read of the others (gathered for each page when the canvas is drawn); true when the
// page's area is hovered.
bool run_page_tools(BoardState& b, const PageToolsInputs& in, const PageToolsCalls& calls,
                    const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                    std::span<const theme::Rect> page_rects, canvas::paint::MarksInProgress& drawing);

// Deletes the mark the Mover has selected when the user may move it; true when one went. Nothing
// goes while the marks are `locked` (a view-only room, the timeline showing a past moment);
// `forget` lets the other modules' slots go of the deleted mark. A selected staff bar on which
// the Staff tool in hand has a note picked loses that note instead (`staff_note`, true when the
// note went), not the bar.
bool delete_selected_markup(BoardTools& t, platform::crdt::Doc* doc, bool locked, const tools::AccessContext& access,
                            const std::function<void(const tools::SelectedItem&)>& forget, bool staff_tool = false,
                            const std::function<bool()>& staff_note = {});

// A mark was erased: the tools' own slots that remember it (the selection, the last placed marks,
// the pins, the instrument tools' slots and tape flashes) let it go, with those of the other
// modules in `others`.
void forget_erased(BoardTools& t, tools::ErasedRefs others, const tools::SelectedItem& gone);

// A mark of the toolbar was armed: the selection goes, and so does an open notation palette.
void drop_selection_and_palette(BoardTools& t);

}  // namespace client::board
