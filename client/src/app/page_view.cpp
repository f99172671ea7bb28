// The page layout's members of the application object: the role in a room, the user's choice
// and toggle of the layout, saved in the settings, the layout kept with the room and published to
// it each frame, and a page key's step in the layout shown.
#include <string>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/board/board_inputs.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/canvas/page_view_roles.hpp"
#include "client/src/history/history.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app {

namespace {

canvas::page_view::RoomView room_of(const PdfViewerApp& app) {
  const bool in_room = std::holds_alternative<model::mode::Room>(app.mode);
  return board::room_view(*app.board, in_room, app.local_participant_name(), app.local_user(),
                          app.annotations ? app.annotations->doc.get() : nullptr);
}

// The user's own mode written into the settings and saved (the cover flag is the View menu's to
// store, when it changes it).
void save_own_mode(PdfViewerApp& app) {
  app.history->config.page_view_mode = app.board->page_view.own_page_view_mode;
  app.history->save();
}

}  // namespace

canvas::page_view::PageViewRole PdfViewerApp::page_view_role() const {
  return canvas::page_view::page_view_role(board->page_view, room_of(*this));
}

void PdfViewerApp::choose_page_view_mode(shared::page_view::PageViewMode mode) {
  if (canvas::page_view::choose_page_view_mode(board->page_view, room_of(*this), mode)) save_own_mode(*this);
}

void PdfViewerApp::toggle_page_view_mode() {
  if (canvas::page_view::toggle_page_view_mode(board->page_view, room_of(*this))) save_own_mode(*this);
}

void PdfViewerApp::tick_room_page_layout() {
  board_calls::with_inputs(*this, [this](board::BoardInputs& in) {
    in.me = local_participant_name();
    in.user = local_user();
    if (in.room_code && rooms) in.following_presenter = rooms->presenter.follow.following;
    ::client::board::tick_room_page_layout(*board, in);
  });
}

void PdfViewerApp::step_page(bool forward) {
  const canvas::page_view::Effective shown = canvas::page_view::effective_view(board->page_view, room_of(*this));
  if (board::step_page(*board, forward, canvas::BoardView{shown.mode, shown.cover}) || !forward) return;
  // Past the last page, a setlist playing goes on to its next stop, when it has one.
  const auto* playback = library && library->runtime.playback ? &*library->runtime.playback : nullptr;
  if (playback && playback->index + 1 < playback->stops.size()) library->runtime.advance_requested = true;
}

}  // namespace client::app
