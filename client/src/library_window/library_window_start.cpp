// The library's side of the start page: what the hub or the rooms in its band asked for, handed
// to the start page as its own answers or carried out as the library's.
#include "client/src/library_window/library_window_parts.hpp"

#include <optional>
#include <string>
#include <utility>

#include "client/src/frame/commands.hpp"
#include "client/src/library_window/library_window_inputs.hpp"
#include "client/src/library_window/library_window.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/library_window/library_window_view.hpp"
#include "client/src/start_page/start_page.hpp"

namespace client::library_window {

void take_hub_answers(LibraryWindowState& w, const LibraryInputs& in, Commands& out) {
  if (!in.on_dashboard || !std::exchange(w.hub_drawn, false)) w.layout = {};
  if (auto room_action = start_page::taken_answer(w.hub_room_action)) {
    out.push(commands::Command::ApplyStartAction, commands::StartAnswer{*room_action, true});
  } else if (auto action = taken_answer(w.hub_action)) {
    in->apply_library_action(*action);
  }
}

void show_person(Commands& out, const std::string& user) {
  out.push(commands::Command::ApplyStartAction, commands::StartAnswer{start_page::act::ShowActivity{user}, false});
}

}  // namespace client::library_window
