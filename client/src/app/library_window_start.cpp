// The library's side of the start page: the page's hooks into the library, and what the hub or
// the rooms in its band asked for, carried out as the start page's own answers or the library's.
#include "client/src/app/library_window_parts.hpp"

#include <optional>
#include <string>
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/app/library_window.hpp"
#include "client/src/app/library_window_state.hpp"
#include "client/src/app/library_window_view.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/library/manager.hpp"

namespace client::app::library_window {

void hook_start_page(PdfViewerApp& app) {
  if (!app.start->draw_library) app.start->draw_library = [&app](platform::shell::Frame& fr) { draw_hub(app, fr); };
  if (!app.start->library_has_scores) {
    app.start->library_has_scores = [&app] {
      const library::LibraryManager* m = manager(app);
      return m && !m->manifest().scores.empty();
    };
    app.start->show_library_scores = [&app] { show(app); };
  }
}

void take_hub_answers(PdfViewerApp& app, bool on_dashboard) {
  LibraryWindowState& w = *app.library;
  if (!on_dashboard || !std::exchange(w.hub_drawn, false)) w.layout = {};
  if (auto room_action = start_page::taken_answer(w.hub_room_action)) {
    start_page::assign_answer(app.start->last_action, room_action);
    start::apply_start_action(app, *room_action);
  } else if (auto action = taken_answer(w.hub_action)) {
    carry_out(app, *action);
  }
}

void show_person(PdfViewerApp& app, const std::string& user) {
  start::apply_start_action(app, start_page::act::ShowActivity{user});
}

}  // namespace client::app::library_window
