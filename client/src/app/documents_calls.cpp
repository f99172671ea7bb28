// What the document commands read of the application, and their calls as the rest of the
// application makes them: over the application's own document, board and mode.
#include "client/src/app/documents_calls.hpp"

#include "client/src/app/account_calls.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/sync/room_people.hpp"

namespace client::app {

namespace documents {

namespace docs = ::client::documents;
namespace da = document_actions;

::client::documents::Deps deps(PdfViewerApp& app) {
  docs::Deps d;
  d.document = app.document.get();
  d.doc = &app.annotations->doc;
  d.undo = &app.annotations->undo;
  d.board = app.board.get();
  d.mode = &app.mode;
  d.queue = app.commands.get();
  d.carry_out_asked = [&app](std::size_t from) { command_step::carry_out_asked(app, from); };
  d.room_read_only = [&app] { return app.room && sync::read_only(*app.room); };
  d.history = [&app] { return app.history.get(); };
  d.wake = [&app] { return app.repaint; };
  d.library_annotations_saved = [&app](const std::filesystem::path& sidecar) {
    library_calls::note_annotations_saved(app, sidecar);
  };
  d.stop_playback = [&app] { score_playback::stop_all_playback(app); };
  d.clear_undo = [&app] { app.clear_annotation_undo(); };
  d.leave_room = [&app] { app.leave_room(); };
  d.autosave = [&app] { app.autosave_annotations(); };
  d.session_token = [&app] { return account::session_token(app); };
  d.handed_over = [&app] {
    return app.services.open_queue ? app.services.open_queue->drain() : std::vector<std::string>{};
  };
  d.open_library = [&app] {
    if (app.library) library_calls::manager(app);
  };
  d.host_if_armed = [&app](const std::filesystem::path& path) { start::host_if_armed(app, path); };
  d.split_opened = [&app](da::DocumentSession& s) {
    if (app.ticks) da::request_split_of_opened(app.ticks->score_map, app.ticks->score_map_engine, s);
  };
  return d;
}

std::uint64_t generation(const PdfViewerApp& app) { return app.documents ? app.documents->generation : 0; }

void use_native_dialogs(PdfViewerApp& app) { docs::use_native_dialogs(*app.documents); }

base::Result<void> open(PdfViewerApp& app, const std::filesystem::path& path, bool remember) {
  return docs::open(*app.documents, deps(app), path, remember);
}

bool open_with_dialog(PdfViewerApp& app) {
  return docs::open_with_dialog(*app.documents, deps(app), app.os_open->pending_os_open);
}

void close(PdfViewerApp& app, bool discard) { docs::close(*app.documents, deps(app), discard); }

void keep_unsaved_marks(PdfViewerApp& app) {
  if (app.documents) docs::keep_unsaved_marks(*app.documents, deps(app));
}

bool may_quit(PdfViewerApp& app) { return docs::may_quit(*app.documents, deps(app)); }

bool export_pdf(PdfViewerApp& app) { return docs::export_pdf(*app.documents, deps(app)); }

void answer_export(PdfViewerApp& app, bool include_masking_tape, bool qr_codes) {
  docs::answer_export(*app.documents, deps(app), include_masking_tape, qr_codes);
}

bool undo_step(PdfViewerApp& app, bool undo) { return docs::undo_step(*app.documents, deps(app), undo); }

std::optional<da::CropDialog> open_crop(PdfViewerApp& app) { return docs::open_crop(*app.documents, deps(app)); }

bool apply_crop(PdfViewerApp& app, const geometry::DocumentCrop& crop) {
  return docs::apply_crop(*app.documents, deps(app), crop);
}

void with_session(PdfViewerApp& app, const docs::SessionCall& command) {
  docs::with_session(*app.documents, deps(app), command);
}

void with_session_no_records(PdfViewerApp& app, const docs::SessionCall& command) {
  docs::with_session_no_records(*app.documents, deps(app), command);
}

}  // namespace documents

// A room's score arriving is put on the board by the document's own module.
void rooms::adopt_room_score(PdfViewerApp& app, const std::vector<std::uint8_t>& pdf) {
  ::client::documents::adopt_room_score(documents::deps(app), pdf);
}

// Every opener (the command line, the history, drops, documents handed over, the start page's
// choices and the File menu) takes this one road.
base::Result<void> PdfViewerApp::open_file_path(const std::filesystem::path& path) {
  return documents::open(*this, path);
}

void PdfViewerApp::return_to_dashboard() { documents::close(*this); }

bool PdfViewerApp::may_close() { return documents::may_quit(*this); }

}  // namespace client::app
