// What the tests of the application's documents, dialogs and pages read and set of the running
// application (app_documents_state_support.hpp); the marks they store are set in
// app_documents_marks_support.cpp.
#include "client/tests/app_documents_state_support.hpp"

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/pages.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"

namespace client::app::documents_test {

void choose(PdfViewerApp& app, chrome::MenuAction action) {
  chrome::MenuRow row;
  row.action = action;
  row.enabled = true;
  app.menus->picked = row;
}

void defer_call(PdfViewerApp& app, const std::string& call) { app.board->deferred_calls.push_back(call); }
bool blank_dialog_open(const PdfViewerApp& app) { return app.adding_pages->blank.has_value(); }
theme::Rect blank_cancel_button(const PdfViewerApp& app) { return app.adding_pages->blank_buttons.cancel; }

void clear_toasts(PdfViewerApp& app) { app.board->toasts.clear(); }

void queue_import(PdfViewerApp& app, const std::filesystem::path& path) {
  app.documents->session.queued_import_path = path;
}
void queue_save(PdfViewerApp& app, const std::filesystem::path& path) {
  app.documents->session.queued_save_path = path;
}

canvas::RecordingTextureStore& recorded_textures(PdfViewerApp& app) {
  return dynamic_cast<canvas::RecordingTextureStore&>(*app.board->textures);
}
std::size_t current_page(const PdfViewerApp& app) { return app.board->canvas.current_page; }
std::optional<std::size_t> scroll_request(const PdfViewerApp& app) { return app.board->canvas.scroll_request; }
void request_scroll(PdfViewerApp& app, std::size_t page) { app.board->canvas.scroll_request = page; }

std::size_t board_page_count(const PdfViewerApp& app) { return app.board->pages.page_count(); }
std::vector<std::string> recent_item_ids(const PdfViewerApp& app) {
  std::vector<std::string> ids;
  for (const auto& item : app.history->config.items) ids.push_back(item.id);
  return ids;
}

score_reader::musicxml::ExportFormat export_format(const PdfViewerApp& app) {
  return app.history->config.export_format;
}

std::array<std::uint8_t, 3> last_blank_page_color(const PdfViewerApp& app) {
  return app.history->config.last_blank_page_color;
}

void start_new_blank(PdfViewerApp& app) { start::apply_start_action(app, start_page::act::NewBlank{}); }

}  // namespace client::app::documents_test
