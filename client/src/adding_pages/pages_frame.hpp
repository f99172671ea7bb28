#pragma once
// The adding of pages as the application composes it: the making of its state and its
// installing into the frame, for the file that makes the application object and lists the steps,
// without the state's definition (pages.hpp).
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"

namespace client::canvas {
struct DocumentState;
}
namespace client::sync {
struct RoomSession;
}
namespace client::board {
struct BoardState;
}
namespace client::history {
class HistoryManager;
}
namespace platform::crdt {
class Doc;
}
namespace client::document_actions {
struct DocumentSession;
struct DocumentWorld;
class Dialogs;
}  // namespace client::document_actions

namespace client::adding_pages {
struct PagesState;
struct Deps;
}  // namespace client::adding_pages
namespace client::frame {
extern template struct StateFree<adding_pages::PagesState>;
}  // namespace client::frame

namespace client::adding_pages {

// The state at start, freed by StateFree<PagesState> (adding_pages/pages.cpp).
frame::OwnedState<PagesState> make_state();

// Lists the Add Pages and blank-page windows among those that hold the frame (drawn in their turns
// among the frame's dialogs: merge_dialog_step, and the application's render_blank_modal), and
// carries out the File menu's AddPages, InsertBlankPage (the application's
// open_insert_blank_modal) and NewBlankScore.
void install(PagesState& p, const Deps& deps, frame::Registry& slots);

}  // namespace client::adding_pages
