// What the menus read of the application and the calls they make into it: the states the View
// menu shows and changes, and the features that carry out the rest.
#include "client/src/app/menus_calls.hpp"

#include "client/src/app/app.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/overlays/overlays_state.hpp"

namespace client::app {

namespace menus_calls {

::client::menus::Deps deps(PdfViewerApp& app) {
  ::client::menus::Deps d;
  d.queue = app.commands.get();
  d.history = [&app] { return app.history.get(); };
  d.chrome = app.chrome.get();
  d.rails = app.rails.get();
  d.audio = app.audio.get();
  d.board = app.board.get();
  d.mode = &app.mode;
  d.document = app.document.get();
  d.doc = &app.annotations->doc;
  d.score_map = &app.ticks->score_map;
  d.score_map_engine = &app.ticks->score_map_engine;
  d.transposition = &app.ticks->transposition;
  d.show_part_lines = &app.overlays->show_part_lines;
  d.slots = &app.frame_slots;
  d.local_name = [&app] { return app.local_participant_name(); };
  d.with_session = [&app](const ::client::documents::SessionCall& call) { documents::with_session(app, call); };
  d.undo_step = [&app](bool undo) { return documents::undo_step(app, undo); };
  d.walk_bar_fixer_history = [&app](bool undo) {
    if (app.modals) modals::walk_bar_fixer_history(app, undo);
  };
  d.comments_panel_shown = [&app] { return modals::comments_panel_shown(app); };
  d.reading = [&app] { return chrome::stand_reading(app).state; };
  d.notation_read = [&app] { return ticks::notation_read(app); };
  d.has_vector_fingerings = [&app] { return hidden_bars::has_vector_fingerings(app); };
  d.set_secondary_toolbar = [&app](std::size_t rail, bool shown) {
    if (auto saved = app.set_secondary_toolbar(rail, shown); !saved) show_toast(*app.board, saved.error());
  };
  d.share_room = [&app] { room_share::trigger_share_room(app); };
  d.reopen_transposition = [&app] {
    // Opened afresh, over a refreshed reading: closed first when it is open.
    if (app.ticks->transposition.open) ticks::toggle_transposition(app);
    ticks::toggle_transposition(app);
  };
  d.all_masks = [&app](bool peek) {
    if (!app.annotations->doc) return false;
    notation_tools::TapeContext c = instrument_steps::tape_context(instrument_calls::deps(app));
    return peek ? notation_tools::peek_all_masks(c, false) : notation_tools::mask_all_masks(c);
  };
  return d;
}

}  // namespace menus_calls

void PdfViewerApp::migrate_tip_ledger() {
  if (history) ::client::menus::migrate_tip_ledger(*history, rails.get());
}

}  // namespace client::app
