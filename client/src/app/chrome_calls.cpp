// The chrome's frame as the application composes it: its Deps, how the score on the stand reads
// (whether its pages carry notation, how many numbered bars it has, and the first of them on the
// page shown: read from the bar tally kept with the reading, counted once for each reading rather
// than each frame).
#include "client/src/app/chrome_calls.hpp"

#include <cstddef>
#include <string>
#include <variant>

#include "client/src/account/account.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/bars/bars_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/overlays/overlays_state.hpp"

namespace client::chrome {

StandReading stand_reading(const app::PdfViewerApp& app) {
  StandReading r;
  if (!app.modals || !app.documents || !app.board) return r;
  const auto tally = app::hidden_bars::bar_tally(app);
  if (!tally) return r;
  if (tally->bars == 0) {
    r.state = ReadingState::NoNotation;
    return r;
  }
  r.state = ReadingState::Readable;
  r.bars = tally->bars;
  const std::size_t page = app.board->canvas.current_page;
  if (page < tally->first_on_page.size()) r.first_on_stand = tally->first_on_page[page];
  return r;
}

namespace {

// The room key opens the room's window: a signed-in user's hosted workshops and the room's
// invitations are asked for again, for the window shows them.
void refresh_room_share_lists(app::PdfViewerApp& app, const std::string& room_code) {
  if (!app::account::signed_in(app)) return;
  auth::AuthController& account = app::account::controller(app);
  account.refresh_hosting_workshops(app.repaint);
  account.refresh_room_invitations(room_code, app.repaint);
}

}  // namespace

chrome_frame::Deps deps(app::PdfViewerApp& app) {
  return {.history = [&app] { return app.history.get(); },
          .mode = &app.mode,
          .rails = app.rails.get(),
          .board = app.board.get(),
          .audio = app.audio.get(),
          .metronome = [&app]() -> audio::MetronomeDriver& { return app::practice_calls::metronome(app); },
          .hands_free = &app.bars->toolbox.hands_free,
          .listener = &app.bars->toolbox.hub,
          .room = app.room.get(),
          .favorites = app.account ? &app.account->favorites : nullptr,
          .timeline = &app.ticks->timeline,
          .score_map = &app.ticks->score_map,
          .annotations = [&app] { return app.annotations->doc.get(); },
          .dialog_open = [&app] { return app.frame_slots.modal_window_open(); },
          .document_generation = [&app] { return app::documents::generation(app); },
          .stand_reading = [&app] { return stand_reading(app); },
          .undo = [&app](bool undo) { return menus::undo_or_walk(app::menus_calls::deps(app), undo); },
          .undo_keys =
              [&app](bool undo) {
                return app::commands::tip_keys(app.frame_slots.key_rows(),
                                               undo ? app::commands::Command::Undo : app::commands::Command::Redo);
              },
          .carry_out_score_map = [&app](platform::shell::Frame& f,
                                        const ScoreMapPick& pick) { menus::carry_out_score_map(app::menus_calls::deps(app), f, pick); },
          .room_window_open = [&app] { return app::room_share::window_open(app); },
          .close_room_window = [&app] { app::room_share::close_window(app); },
          .open_room_window =
              [&app](const std::string& code) {
                app::room_share::trigger_share_room(app);
                refresh_room_share_lists(app, code);
              },
          .drop_selection_and_palette =
              [&app] {
                if (app.board->tools) ::client::board::drop_selection_and_palette(*app.board->tools);
              },
          .show_place = [&app](std::uint16_t page, float x, float y) { ::client::overlays::jump_to_comment(app, page, x, y); },
          .close_timeline = [&app] { app::ticks::toggle_rehearsal_timeline(app); },
          .window_takes_escape =
              [&app] {
                return instrument_steps::window_takes_escape(app::instrument_calls::deps(app)) ||
                       (app.overlays && app.overlays->chord_editor);
              },
          .close_comment_window = [&app] { ::client::overlays::close_comment_window(app); }};
}

}  // namespace client::chrome
