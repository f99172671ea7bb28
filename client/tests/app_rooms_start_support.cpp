/*
 * Drives a real application object inside a headless window, so tests can act as a user does and
 * then read state back. Construction creates the application through the harness, marks it
 * headless and replaces its room server address before a test can run a frame. Later calls go to
 * that same object, directly or through the document test helpers, and no application state is
 * copied into the window. Clicks and hand-overs take effect through frames, so run those before
 * reading a result.
 */
#include "client/tests/app_rooms_start_support.hpp"

#include <unistd.h>

#include <fstream>
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/library_window/library_window.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_magic_pen_support.hpp"

namespace client::app::rooms_start_support {

namespace sh = platform::shell;

// The process id keeps test processes running at the same time in separate folders; within one
// process, two live scores need different names. `dir` is declared before `pdf`, so it is ready
// when `pdf` is built from it.
BlankScore::BlankScore(const std::string& name)
    : dir(std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))), pdf(dir / "Minuet in G.pdf") {
  std::filesystem::create_directories(dir);
  const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before a test opens it.
  std::ofstream(pdf, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// Removes the whole folder, so files a test left beside the PDF go too.
BlankScore::~BlankScore() { std::filesystem::remove_all(dir); }

history::HistoryItem room_item(std::string code, std::optional<std::string> name, std::optional<float> zoom) {
  history::HistoryItem item;
  item.id = std::move(code);
  item.item_type = history::ItemType::RemoteRoom;
  item.name = std::move(name);
  item.zoom_factor = zoom;
  return item;
}

Window::Window() : Window(platform::shell::HarnessOptions{}.display_size) {}

Window::Window(platform::shell::Vec2 display_size) : h(platform::shell::HarnessOptions{.display_size = display_size}) {
  // The application wakes the window and reads the time through the window's repaint handle, as
  // the program's does.
  holder = h.create([](sh::CreationContext& cc) {
    // Held by its concrete type until the repaint handle is set, then handed over as the base
    // type.
    std::unique_ptr<PdfViewerApp> made(PdfViewerApp::new_sandboxed());
    made->repaint = cc.repaint;
    return std::unique_ptr<sh::App>(std::move(made));
  });
  // A non-owning view of what `holder` owns; the cast holds because the factory above makes this
  // type. Members are destroyed in reverse order, so the application goes before the harness it
  // runs in.
  app = static_cast<PdfViewerApp*>(holder.get());
  app->headless = true;
  app->room->server_url = "ws://127.0.0.1:9/";  // nothing listens: the room is never reached
}

void Window::frames(int n) {
  for (int i = 0; i < n; ++i) h.run_frame(*app);
}

// Aims at the centre: a rectangle from (10, 20) to (110, 60) is pressed at (60, 40). An empty
// rectangle is still clicked, so check its width first.
void Window::click(const theme::Rect& r) {
  h.click({r.center().x, r.center().y});
  frames(3);
}

void Window::set_update_status(const modal_router::UpdateStatus& status) { app->modals->windows.update_status = status; }
bool Window::update_window_shown() const { return app->modals->windows.show_update_window; }
void Window::show_comments_panel(bool open) { app->modals->comments_panel_open = open; }
bool Window::comments_panel_shown() const { return app->modals->comments_panel_open; }

bool Window::open(const std::filesystem::path& pdf) { return static_cast<bool>(app->open_file_path(pdf)); }
void Window::start_join(const std::string& code) { app->start_join(code); }
// Null outside a room. The pointer looks into the application's mode, so fetch it again after
// anything that may change the mode.
const mode::Room* Window::room() const { return std::get_if<mode::Room>(&app->mode); }
std::string Window::room_code() const { return std::get<mode::Room>(app->mode).code; }
std::optional<std::string> Window::room_status_text() const {
  if (!app->room->status_text) return std::nullopt;
  return app->room->status_text->text;
}
std::vector<history::HistoryItem>& Window::history_items() { return documents_test::history_items(*app); }
std::vector<std::string> Window::history_ids() const { return documents_test::recent_item_ids(*app); }
std::size_t Window::saved_history_size() const { return documents_test::saved_history_size(*app); }
float& Window::zoom_factor() { return documents_test::zoom_factor(*app); }
bool Window::push_join_link(const std::string& link) { return os_open::push_join_link(link); }
void Window::set_username(const std::string& name) { documents_test::set_username(*app, name); }
std::vector<std::string> Window::blocked_users() const { return documents_test::blocked_users(*app); }
const std::vector<std::string>& Window::toasts() const { return documents_test::toasts(*app); }
void Window::sign_in(const api::Identity& id) { sign_in_as(*app, id); }

bool Window::pages_drawn() const { return documents_test::pages_drawn(*app); }
std::size_t Window::page_count() const { return documents_test::board_page_count(*app); }
std::size_t Window::current_page() const { return documents_test::current_page(*app); }
void Window::scroll_to(std::size_t page) { documents_test::request_scroll(*app, page); }

StartPageState& Window::start() { return documents_test::start_state(*app); }
void Window::create_room() { documents_test::start_create_room(*app); }
bool Window::library_pick_enabled() const { return documents_test::library_pick_enabled(*app); }
theme::Rect Window::library_pick() const { return documents_test::library_pick(*app); }
// The callbacks can run during later frames, so whatever they capture by reference must live that
// long.
void Window::set_library(std::function<bool()> has_scores, std::function<void()> show_scores) {
  documents_test::set_library(*app, std::move(has_scores), std::move(show_scores));
}
void Window::show_library_window() { library_window::show(*app->library); }
bool Window::create_prompt_open() const { return documents_test::create_prompt_open(*app); }
int Window::host_pick() const { return documents_test::host_pick(*app); }
void Window::host_if_armed(const std::filesystem::path& pdf) { documents_test::host_if_armed(*app, pdf); }

RoomsState& Window::rooms() { return *app->rooms; }
bool Window::comment_in_document(const std::string& id) const { return documents_test::comment_in_document(*app, id); }

}  // namespace client::app::rooms_start_support
