#include "client/src/app/pages_calls.hpp"

#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/board/board_state.hpp"

namespace client::app::pages_calls {

namespace da = document_actions;

adding_pages::Deps deps(PdfViewerApp& app) {
  adding_pages::Deps d;
  d.document = app.document.get();
  d.mode = &app.mode;
  d.room = app.room.get();
  d.board = app.board.get();
  d.queue = app.commands.get();
  d.history = [&app] { return app.history.get(); };
  d.annotations = &app.annotations->doc;
  d.documents = app.documents.get();
  d.with_session = [&app](const std::function<void(da::DocumentSession&, da::DocumentWorld&)>& call) {
    documents::with_session(app, call);
  };
  d.open_file = [&app](const std::filesystem::path& path) { return app.open_file_path(path); };
  return d;
}

}  // namespace client::app::pages_calls
