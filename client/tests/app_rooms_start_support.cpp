#include "client/tests/app_rooms_start_support.hpp"

#include <unistd.h>

#include <fstream>
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::app::rooms_start_support {

namespace sh = platform::shell;

BlankScore::BlankScore(const std::string& name)
    : dir(std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))), pdf(dir / "Minuet in G.pdf") {
  std::filesystem::create_directories(dir);
  const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
  std::ofstream(pdf, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
BlankScore::~BlankScore() { std::filesystem::remove_all(dir); }

history::HistoryItem room_item(std::string code, std::optional<std::string> name, std::optional<float> zoom) {
  history::HistoryItem item;
  item.id = std::move(code);
  item.item_type = history::ItemType::RemoteRoom;
  item.name = std::move(name);
  item.zoom_factor = zoom;
  return item;
}

Window::Window() {
  holder = h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(PdfViewerApp::new_sandboxed()); });
  app = static_cast<PdfViewerApp*>(holder.get());
  app->headless = true;
  app->room->server_url = "ws://127.0.0.1:9/";  // nothing listens: the room is never reached
}

void Window::frames(int n) {
  for (int i = 0; i < n; ++i) h.run_frame(*app);
}

void Window::click(const theme::Rect& r) {
  h.click({r.center().x, r.center().y});
  frames(3);
}

void Window::set_update_status(const modal_router::UpdateStatus& status) { app->modals->windows.update_status = status; }
bool Window::update_window_shown() const { return app->modals->windows.show_update_window; }
void Window::show_comments_panel(bool open) { app->modals->comments_panel = open; }
bool Window::comments_panel_shown() const { return app->modals->comments_panel; }

}  // namespace client::app::rooms_start_support
