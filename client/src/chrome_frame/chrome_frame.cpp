// The chrome's step in the frame. The rail and the overlays it draws are in rail.cpp, the timeline
// bar and the participant toast in timeline.cpp, and the room's roster, markup pill and connection
// banner in room.cpp.
#include <chrono>
#include <cmath>
#include <utility>

#include "imgui.h"

#include "client/src/board/board_state.hpp"
#include "client/src/canvas/board.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/style.hpp"
#include "platform/src/shell/app.hpp"

namespace client::chrome_frame {

namespace {
// A middle click on a page brings a hidden notation toolbar back (and saves that). Read before
// the registries are emptied, so the islands of the last frame still tell what lies over the page.
void middle_click_shows_notation_toolbar(ChromeState& s, const Deps& d) {
  history::HistoryManager* const history = d.history();
  if (!history) return;
  seed_notation_toolbar(s, history->config);
  if (s.notation.shown) return;
  if (!ImGui::GetCurrentContext() || !ImGui::IsMouseClicked(ImGuiMouseButton_Middle)) return;
  if (d.dialog_open()) return;
  const ImVec2 m = ImGui::GetIO().MousePos;
  const Vec2 at{m.x, m.y};
  const auto& pages = d.board->drawn.page_rects;
  if (covers(s.registry, at) || std::none_of(pages.begin(), pages.end(), [&](const Rect& r) { return r.contains(at); }))
    return;
  s.notation.shown = true;
  history->config.show_notation_toolbar = true;
  history->save();
}

// A frame of a 60 Hz display.
constexpr std::chrono::milliseconds kDimFrame{16};
}  // namespace

void step(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  middle_click_shows_notation_toolbar(s, d);
  s.settings_pill_rect = rect_of(s.registry, "settings_pill");
  s.tip_pill_rect = rect_of(s.registry, "tip_pill");
  s.page_pill_rect = rect_of(s.registry, "page_pill");
  begin_frame(s.registry);
  const double now = f.time();
  // The board drew this frame before the chrome: where its first page stands tells its scroll
  // offset (a counted movement asks for the frame that lets the fade end).
  if (const auto& pages = d.board->drawn.page_rects; !pages.empty()) {
    const theme::Vec2 at = canvas::board_position(d.board->canvas.viewport.value_or(theme::Rect{}).min, pages);
    if (note_board_position(s.motion, at.x, at.y, now))
      f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(kMotionHold * 1000)));
  } else {
    s.motion.last_position.reset();  // a board shown again starts without movement
  }
  set_scrolling(s.dim, s.motion, now);
  // The fade's frames come at a display's pace, not as fast as frames can be drawn: the frame that
  // shows a page turned to is then not followed at once by another that competes with showing it.
  if (dim_fading(s.dim)) f.request_repaint_after(kDimFrame);
  // A frame asked for after a time is forgotten once another frame comes first, so every frame
  // within the hold asks again for the one that ends it (and starts the way back).
  if (board_moving(s.motion, now)) {
    const double left = kMotionHold - (now - *s.motion.last_motion);
    f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(std::ceil(left * 1000)) + 1));
  }
  apply_notation_keys(s, d, f);
  if (!std::holds_alternative<model::mode::Dashboard>(*d.mode) && d.history()) {
    draw_part_pill(s, d, f);
    run_timeline(s, d, f);
    draw_participant_toast(s, d, f);
    draw_rail(s, d, f);
    draw_page_turn_overlays(s, d, f);
  }
  if (!std::holds_alternative<model::mode::Room>(*d.mode)) {
    // A room entered later starts from its own first list.
    s.roster.reset();
    s.room_pulse_start.reset();
  }
  if (std::holds_alternative<model::mode::Room>(*d.mode)) draw_disconnected_banner(s, d, f);
  draw_markup_loading_pill(s, d, f);
  // What the board's steps posted (a failed load or save, a mark refused): the newest shows, for
  // three seconds from this frame.
  const auto& posted = d.board->toasts;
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

void install(ChromeState& s, const Deps& d, frame::Registry& slots) {
  slots.fill("chrome", [&s, d](platform::shell::Frame& f) { step(s, d, f); });
}

}  // namespace client::chrome_frame
