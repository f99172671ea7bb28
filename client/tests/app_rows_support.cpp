/*
 * Drives the options bar through the test harness and reads or sets the board's tool state
 * directly. Clicks take their target from the toolbar trace, so a caller turns tracing on and
 * draws a frame first; nothing here does either. The click and typing helpers run frames until the
 * app settles, while the state helpers run none, so what they change shows only once the caller
 * draws again.
 */
#include "client/tests/app_rows_support.hpp"

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/ui/toolbar/widgets.hpp"

namespace client::app::frame_testing {

bool click_control(platform::shell::Harness& h, PdfViewerApp& app,
                   const std::function<bool(const std::string&)>& match) {
  const auto& items = ui::toolbar::trace();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!match(it->label)) continue;
    // The centre is copied out before any frame runs, since drawing may refill the trace that `it`
    // points into; the loop returns without touching `it` again.
    const auto c = it->rect.center();
    h.move_pointer({c.x, c.y});
    // A frame with the pointer already over the control lets it become hovered before the press
    // arrives.
    h.run_frame(app);
    h.click({c.x, c.y});
    h.run_frames_until_idle(app, 6);
    return true;
  }
  return false;
}
bool click_control(platform::shell::Harness& h, PdfViewerApp& app, std::string_view label) {
  return click_control(h, app, [label](const std::string& l) { return l == label; });
}

void type_into(platform::shell::Harness& h, PdfViewerApp& app, const platform::shell::DrawnItem& field,
               const std::string& text) {
  namespace sh = platform::shell;
  h.click({(field.rect.min_x + field.rect.max_x) / 2, (field.rect.min_y + field.rect.max_y) / 2});
  h.run_frames_until_idle(app, 4);
  sh::Modifiers ctrl;
  ctrl.ctrl = ctrl.command = true;
  h.tap_key(sh::Key::A, ctrl);
  h.run_frames_until_idle(app, 4);
  // The empty modifiers get a frame of their own, so the text does not arrive with Ctrl still
  // down.
  h.push(sh::ModifiersChanged{sh::Modifiers{}});
  h.run_frame(app);
  h.text(text);
  h.run_frames_until_idle(app, 4);
  h.tap_key(sh::Key::Enter);
  h.run_frames_until_idle(app, 6);
}

const InstrumentTools& instruments_of(const PdfViewerApp& app) { return *app.board->tools->instruments; }

void drop_selection(PdfViewerApp& app) { app.board->tools->selection.reset(); }
void queue_owner_erase(PdfViewerApp& app, const std::vector<std::string>& stroke_ids, const std::string& author) {
  // Appends one entry per id in the order given, repeats included, behind whatever is already
  // queued.
  for (const std::string& id : stroke_ids)
    app.board->tools->owner_erase.pending_owner_erase.emplace_back(tools::SelectedItem{tools::selected::Stroke{id}}, author);
}
bool owner_erase_open(const PdfViewerApp& app) { return app.board->tools->owner_erase.owner_erase_prompt; }
std::string owner_erase_title(const PdfViewerApp& app) { return app.board->tools->owner_erase.title(); }
bool owner_erase_ticked(const PdfViewerApp& app) { return app.board->tools->owner_erase.owner_erase_remember; }
bool owner_erase_queue_empty(const PdfViewerApp& app) { return app.board->tools->owner_erase.pending_owner_erase.empty(); }
std::optional<std::string> selected_id(const PdfViewerApp& app) {
  if (!app.board->tools->selection) return std::nullopt;
  return app.board->tools->selection->id();
}

}  // namespace client::app::frame_testing
