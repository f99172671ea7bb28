#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_parts.hpp"
#include "client/src/app/overlays_state.hpp"

#include <algorithm>

#include "client/src/app/board_state.hpp"
#include "client/src/app/speed_trap.hpp"
#include "client/src/history/history.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app::overlays {

using theme::Rect;
using theme::Vec2;
using namespace parts;

namespace parts {

bool blocked(const PdfViewerApp& app, std::string_view user) {
  const auto& b = app.history->config.blocked_users;
  return std::find(b.begin(), b.end(), user) != b.end();
}

void mark_changed(PdfViewerApp& app) {
  if (app.board->frame) app.board->frame->document_changed = true;
}

}  // namespace parts

OverlaysState& state(PdfViewerApp& app) { return *app.overlays; }
OverlaysFrameState& frame_state(PdfViewerApp& app) { return *app.overlays; }
OwnedState<OverlaysState> make_state() { return OwnedState<OverlaysState>(new OverlaysState()); }

bool part_lines_shown(const PdfViewerApp& app) { return app.overlays && app.overlays->show_part_lines; }
void toggle_part_lines(PdfViewerApp& app) {
  if (app.overlays) app.overlays->show_part_lines = !app.overlays->show_part_lines;
}
void note_rush(PdfViewerApp& app, std::string comment_id, double at) {
  app.overlays->rushes.push_back({std::move(comment_id), at});
}
bool text_input_open(const PdfViewerApp& app) { return app.overlays->text.open; }
void close_text_input(PdfViewerApp& app) { app.overlays->text = {}; }
void close_comment_window(PdfViewerApp& app) {
  if (app.overlays) app.overlays->comments.open_id.reset();
}
void ask_pen_repaint(PdfViewerApp& app) { app.overlays->pen_repaint = true; }

void jump_to_comment(PdfViewerApp& app, std::uint16_t page, float x, float y) {
  if (page >= app.board->pages.page_count()) return;
  speed_trap::note_jump(app);
  app.board->canvas.scroll_request = page;
  state(app).comment_flash = PendingCommentFlash{page, x, y};
}

}  // namespace client::app::overlays

namespace client::app {
template struct StateFree<OverlaysState>;
}  // namespace client::app
