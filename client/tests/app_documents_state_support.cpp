// What the tests of the application's documents, dialogs and pages read and set of the running
// application (app_documents_state_support.hpp); the marks they store are set in
// app_documents_marks_support.cpp.
#include "client/tests/app_documents_state_support.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/adding_pages/pages.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/tests/start_answer_support.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/test_driver/test_session.hpp"

namespace client::app::documents_test {

// Fills in just the action and the enabled flag; the row's other fields keep their defaults. The
// row is left in the menus' picked slot and nothing is carried out within this call, so a second
// choice made before the first is consumed replaces it.
void choose(PdfViewerApp& app, ui::chrome::MenuAction action) {
  ui::chrome::MenuRow row;
  row.action = action;
  row.enabled = true;
  app.menus->picked = row;
}

// Unlike choose, this does not set the enabled flag, so a test can hand over a disabled row or one
// whose other fields matter.
void pick(PdfViewerApp& app, const ui::chrome::MenuRow& row) { app.menus->picked = row; }

// Pushes the bare command without a payload. A command that carries data, such as OpenLibraryScore
// with its LibraryOpen path, has to be pushed by the test itself.
void defer_call(PdfViewerApp& app, commands::Command command) { app.commands->push(command); }
// Looks at the command alone and ignores any payload: two queued entries of the same command with
// different data both match.
bool has_deferred_call(const PdfViewerApp& app, commands::Command command) {
  return std::any_of(app.commands->queued.begin(), app.commands->queued.end(),
                     [command](const commands::Queued& q) { return q.command == command; });
}
bool blank_dialog_open(const PdfViewerApp& app) { return app.adding_pages->blank_dialog.has_value(); }
theme::Rect blank_cancel_button(const PdfViewerApp& app) { return app.adding_pages->blank_buttons.cancel; }

void clear_toasts(PdfViewerApp& app) { app.board->toasts.clear(); }

// The path has to be in place before the dialog is asked for, so tests call this ahead of the
// Ctrl+O tap. There is one slot: a later call overwrites a path still waiting.
void queue_import(PdfViewerApp& app, const std::filesystem::path& path) {
  app.library->runtime.queued_import_path = path;
}
void queue_save(PdfViewerApp& app, const std::filesystem::path& path) {
  app.library->runtime.preset_save_path = path;
}

namespace {

// File dialogs whose next save dialog answers with one path; every other dialog is cancelled.
class SaveDialogAnswer final : public document_actions::Dialogs {
 public:
  // The path is owned here, but the counter is only borrowed: the caller's int must outlive this
  // object, which the application keeps.
  SaveDialogAnswer(std::filesystem::path answer, int* asked) : answer_(std::move(answer)), asked_(asked) {}
  std::optional<std::filesystem::path> open_file(const std::string&, const std::string&,
                                                 const std::vector<std::string>&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> save_file(const std::string&, const std::string&,
                                                 const std::vector<std::string>&, const std::string&) override {
    // Counted before the answer is looked at, so a dialog that ends up cancelled counts too.
    if (asked_) ++*asked_;
    // The exchange hands out the path and empties the slot in one step. With one path set, two
    // save dialogs get the path and then nullopt, and the counter rises by 2. A plain move would
    // leave the optional engaged, so the second dialog would not be cancelled.
    return std::exchange(answer_, std::nullopt);
  }
  std::optional<std::filesystem::path> pick_folder(const std::string&) override { return std::nullopt; }

 private:
  std::optional<std::filesystem::path> answer_;
  int* asked_ = nullptr;
};

}  // namespace

// Puts a new dialogs object in place of the current one, so an answer not yet used there is
// dropped. The counter is not reset: it goes on from the value the caller's int holds.
void answer_save_dialog(PdfViewerApp& app, const std::filesystem::path& path, int* asked) {
  app.documents->dialogs = std::make_unique<SaveDialogAnswer>(path, asked);
}

// The cast is to a reference, so a board with another kind of texture store throws std::bad_cast
// here instead of yielding null.
canvas::RecordingTextureStore& recorded_textures(PdfViewerApp& app) {
  return dynamic_cast<canvas::RecordingTextureStore&>(*app.board->textures);
}
std::size_t current_page(const PdfViewerApp& app) { return app.board->canvas.current_page; }
std::optional<std::size_t> scroll_request(const PdfViewerApp& app) { return app.board->canvas.scroll_request; }
// Goes through the board's own scroll_to_page rather than writing the scroll_request field that
// the getter above reads.
void request_scroll(PdfViewerApp& app, std::size_t page) { scroll_to_page(*app.board, page); }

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

// Applies the start page's action directly, so no button has to be laid out or clicked first.
void start_new_blank(PdfViewerApp& app) { start::apply_dashboard_action(app, start_page::act::NewBlank{}); }

// This is the live list in memory, so tests can append to it or clear it. Growing it can
// invalidate references to its items.
std::vector<history::HistoryItem>& history_items(PdfViewerApp& app) { return app.history->config.items; }
// Loads history.json afresh from the test session's folder, so a change made through history_items
// shows here only once it has been written to disk.
std::size_t saved_history_size(const PdfViewerApp& app) {
  return history::HistoryManager::at(app.test_session->dir() / "history.json").config.items.size();
}
std::vector<std::string> blocked_users(const PdfViewerApp& app) { return app.history->config.blocked_users; }
std::vector<std::string>& erase_muted_rooms(PdfViewerApp& app) { return app.history->config.erase_warning_muted_rooms; }
// Reads the file at the running history's own path anew, leaving the list in memory untouched, so
// the two can be compared.
std::vector<std::string> saved_erase_muted_rooms(const PdfViewerApp& app) {
  return history::HistoryManager::at(app.history->path).config.erase_warning_muted_rooms;
}
// Replaces the whole list instead of adding to it, and changes only the settings in memory.
void set_blocked_users(PdfViewerApp& app, const std::vector<std::string>& names) {
  app.history->config.blocked_users = names;
}

const std::vector<std::string>& toasts(const PdfViewerApp& app) { return app.board->toasts; }
bool pages_drawn(const PdfViewerApp& app) { return !app.board->drawn.visible_pages.empty(); }
std::vector<theme::Rect> drawn_page_rects(const PdfViewerApp& app) { return app.board->drawn.page_rects; }
float& zoom_factor(PdfViewerApp& app) { return app.document->zoom_factor; }
bool acoustic_turn_enabled(const PdfViewerApp& app) { return app.chrome->turning_enabled; }
shared::score_audio::InstrumentChoice hidden_bar_instrument(const PdfViewerApp& app) {
  return app.history->config.hidden_bar_instrument;
}

StartPageState& start_state(PdfViewerApp& app) { return *app.start; }
std::vector<std::string> start_texts(const PdfViewerApp& app) { return app.start->layout.texts; }
// A copy of the last layout: after changing history_items, run frames before reading the tiles, or
// they still describe the earlier list.
std::vector<theme::Rect> recent_file_tiles(const PdfViewerApp& app) { return app.start->layout.recent_files; }
void start_create_room(PdfViewerApp& app) { start::apply_dashboard_action(app, start_page::act::CreateRoom{}); }
bool library_pick_enabled(const PdfViewerApp& app) { return app.start->prompt_layout.library_enabled; }
theme::Rect library_pick(const PdfViewerApp& app) { return app.start->prompt_layout.library; }
namespace {

// The library's side of the create-room prompt as a test scripts it.
class ScriptedLibraryPick final : public ::client::start_page::LibraryPick {
 public:
  ScriptedLibraryPick(std::function<bool()> has_scores, std::function<void()> show_scores)
      : has_scores_(std::move(has_scores)), show_scores_(std::move(show_scores)) {}
  // Asks the test's function on each call, so the answer can change during a test through what the
  // function captured. An empty function would throw std::bad_function_call.
  bool has_scores() const override { return has_scores_(); }
  void show_scores() const override { show_scores_(); }

 private:
  std::function<bool()> has_scores_;
  std::function<void()> show_scores_;
};

}  // namespace

// The start page keeps the functions after this call returns, so whatever they capture by
// reference must live as long as it may call them.
void set_library(PdfViewerApp& app, std::function<bool()> has_scores, std::function<void()> show_scores) {
  app.start->library = std::make_shared<ScriptedLibraryPick>(std::move(has_scores), std::move(show_scores));
}
bool create_prompt_open(const PdfViewerApp& app) { return app.library->runtime.create_room_prompt; }
// Lowers only the prompt's flag; host_pick keeps its value.
void close_create_prompt(PdfViewerApp& app) { app.library->runtime.create_room_prompt = false; }
int host_pick(const PdfViewerApp& app) { return app.library->runtime.host_pick; }
// The start:: qualifier is needed: a bare host_if_armed would find this wrapper and call it
// without end.
void host_if_armed(PdfViewerApp& app, const std::filesystem::path& pdf) { start::host_if_armed(app, pdf); }

}  // namespace client::app::documents_test
