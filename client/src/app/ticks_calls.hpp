#pragma once
// The ticks' calls that do not reach their state (ticks.hpp): the steps of the frame, the making of
// the state, the shortcuts' and menus' switches and what the board asks of them.
#include "client/src/frame/frame_step.hpp"

namespace client::canvas::paint {
struct MarkupInput;
}

namespace client::transposition {
struct Deps;
}

namespace client::app {

struct TicksState;
struct TickHooks;

extern template struct StateFree<TicksState>;

namespace ticks {

// The state at start, freed by StateFree<TicksState> (app/ticks_state.cpp).
OwnedState<TicksState> make_state();
// The calls into other subsystems that the timed features make, for their owners to set.
TickHooks& hooks(PdfViewerApp& app);

// Frame step: the timed features, in their order (nothing when the prologue drew the window).
void board_ticks(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
// What the transposition reads of the application and asks of it.
::client::transposition::Deps transposition_deps(PdfViewerApp& app);
// The page shown in another key, as the page painting's transposed-notation layer.
void install_transposition_layer(PdfViewerApp& app, canvas::paint::MarkupInput& in);

// The rehearsal timeline opened or closed (its shortcut and menu).
void toggle_rehearsal_timeline(PdfViewerApp& app);
// The transposition view switched (its shortcut): off when on; else refreshed, switched on with
// every page chosen.
void toggle_transposition(PdfViewerApp& app);
// Whether a reading of the score exists with notation read on at least one page.
bool notation_read(const PdfViewerApp& app);
// Whether the timeline holds the view at a past moment (the board's marks and undo wait).
bool timeline_locked(const PdfViewerApp& app);
// Whether the score map shows the full score (no part chosen).
bool full_score_shown(const PdfViewerApp& app);

}  // namespace ticks
}  // namespace client::app
