// The chrome's step inside the application's frame. The notation toolbar's and the highlight bar's
// switches are beside it (app_chrome_chords.cpp), the timeline bar and the participant toast are drawn beside it too
// (app_chrome_timeline.cpp), and the room's roster and connection banner (app_chrome_room.cpp).
#include <chrono>
#include <cmath>
#include <utility>

#include "imgui.h"

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/app_chrome_parts.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/style.hpp"

namespace client::chrome {

namespace {
// A middle click on a page brings a hidden notation toolbar back (and saves that). Read before
// the registries are emptied, so the islands of the last frame still tell what lies over the page.
void middle_click_shows_notation_toolbar(app::PdfViewerApp& app, ChromeState& s) {
  if (!app.history || !app.board) return;
  seed_notation_toolbar(s, app.history->config);
  if (s.notation.shown) return;
  if (!ImGui::GetCurrentContext() || !ImGui::IsMouseClicked(ImGuiMouseButton_Middle)) return;
  if (app.modals && modals::any_open(app)) return;
  const ImVec2 m = ImGui::GetIO().MousePos;
  const Vec2 at{m.x, m.y};
  const auto& pages = app.board->drawn.page_rects;
  if (covers(s.registry, at) || std::none_of(pages.begin(), pages.end(), [&](const Rect& r) { return r.contains(at); }))
    return;
  s.notation.shown = true;
  app.history->config.show_notation_toolbar = true;
  app.history->save();
}
}  // namespace

void frame(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  if (!app.chrome) return;
  ChromeState& s = *app.chrome;
  middle_click_shows_notation_toolbar(app, s);
  s.settings_pill_rect = rect_of(s.registry, "settings_pill");
  s.tip_pill_rect = rect_of(s.registry, "tip_pill");
  s.page_pill_rect = rect_of(s.registry, "page_pill");
  begin_frame(s.registry);
  const double now = f.time();
  // The board drew this frame before the chrome: where its first page stands tells its scroll
  // offset (a counted movement asks for the frame that lets the fade end).
  if (const auto& pages = app.board->drawn.page_rects; !pages.empty()) {
    const theme::Vec2 at = canvas::board_position(app.board->canvas.viewport.value_or(theme::Rect{}).min, pages);
    if (note_board_position(s.motion, at.x, at.y, now))
      f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(kMotionHold * 1000)));
  } else {
    s.motion.last_position.reset();  // a board shown again starts without movement
  }
  set_scrolling(s.dim, s.motion, now);
  if (dim_fading(s.dim)) f.request_repaint();
  // A frame asked for after a time is forgotten once another frame comes first, so every frame
  // within the hold asks again for the one that ends it (and starts the way back).
  if (board_moving(s.motion, now)) {
    const double left = kMotionHold - (now - *s.motion.last_motion);
    f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(std::ceil(left * 1000)) + 1));
  }
  apply_notation_keys(app, s, f);
  if (!std::holds_alternative<app::mode::Dashboard>(app.mode) && app.history) {
    draw_part_pill(app, s, f);
    run_timeline(app, s, f);
    draw_participant_toast(app, s, f);
    draw_rail(app, s, f);
    draw_page_turn_overlays(app, s, f);
  }
  if (!std::holds_alternative<app::mode::Room>(app.mode)) {
    // A room entered later starts from its own first list.
    s.roster.reset();
    s.room_pulse_start.reset();
  }
  if (std::holds_alternative<app::mode::Room>(app.mode)) draw_disconnected_banner(app, s, f);
  draw_markup_loading_pill(app, s, f);
  // What the board's steps posted (a failed load or save, a mark refused): the newest shows, for
  // three seconds from this frame.
  const auto& posted = app.board->toasts;
  if (posted.size() < s.board_toasts_seen) s.board_toasts_seen = 0;
  if (posted.size() > s.board_toasts_seen) {
    s.toast.message = posted.back();
    s.toast.posted_at = now;
    s.board_toasts_seen = posted.size();
  }
  if (auto message = generic_toast_frame(s.toast, now)) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    show_generic_toast(*message, {size.x, size.y}, theme::active_theme());
    theme::request_repaint();
  }
}

}  // namespace client::chrome
