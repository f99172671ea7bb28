// Picking a symbol in the notation palette, declared in app_palette_support.hpp.
#include "client/tests/app_palette_support.hpp"

#include <algorithm>
#include <string>

#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"

namespace client::app::frame_testing {

bool click_palette_cell(platform::shell::Harness& h, PdfViewerApp& app, std::string_view name) {
  namespace sh = platform::shell;
  // The match is on the whole label, suffix included: for "Trill" only an item labelled exactly
  // "Trill##cell0" counts.
  const std::string id = std::string(name) + "##cell0";
  for (int i = 0; i < 60; ++i) {
    const auto& items = h.last_items();
    const auto item =
        std::find_if(items.begin(), items.end(), [&](const sh::DrawnItem& d) { return d.full_label == id; });
    if (item == items.end()) return false;
    const theme::Rect view = app.board->tools->instruments->palette_view;
    const sh::Vec2 centre{(item->rect.min_x + item->rect.max_x) / 2, (item->rect.min_y + item->rect.max_y) / 2};
    // The centre must clear the view's top and bottom edges by more than 12: with a view from y
    // 100 to 300 it must lie strictly between 112 and 288. A cell cut by an edge may still
    // qualify.
    if (centre.y > view.min.y + 12 && centre.y < view.max.y - 12) {
      click_in_frames(h, app, centre);
      return true;
    }
    // ImGui gives the wheel to the window under the pointer, so the pointer has to rest over the
    // palette before the scroll.
    h.move_pointer({view.center().x, view.center().y});
    h.scroll({0, centre.y > view.max.y ? -1.0f : 1.0f});
    h.run_frame(app);
    h.run_frame(app);
  }
  return false;
}

}  // namespace client::app::frame_testing
