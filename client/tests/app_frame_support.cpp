// The frame helpers of the application tests, declared in app_frame_support.hpp: only this file
// parses the board's state they read and the toolkit's internal header, so that the tests
// including the helpers need not.
#include "client/tests/app_frame_support.hpp"

#include <imgui_internal.h>

#include <chrono>
#include <optional>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"

namespace client::app::frame_testing {

bool all_pages_arrived(const PdfViewerApp& app) {
  const auto& t = app.board->pages.textures;
  if (t.empty()) return false;
  for (const auto& p : t)
    if (p.placeholder) return false;
  return app.board->pages.channel == nullptr;
}

bool run_until_pages(sh::Harness& h, PdfViewerApp& app) {
  for (int i = 0; i < 300; ++i) {
    h.run_frame(app);
    if (all_pages_arrived(app)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!all_pages_arrived(app)) return false;
  for (int i = 0; i < 20; ++i) {
    const auto& rects = app.board->drawn.page_rects;
    const std::optional<float> top = rects.empty() ? std::nullopt : std::optional<float>(rects.front().min.y);
    h.run_frame(app);
    const auto& now = app.board->drawn.page_rects;
    if (!app.board->canvas.scroll_request && top && !now.empty() && now.front().min.y == *top) return true;
  }
  return true;
}

sh::Vec2 on_page(const PdfViewerApp& app, std::size_t page, float u, float v) {
  const auto& r = app.board->drawn.page_rects.at(page);
  return {r.min.x + u * r.width(), r.min.y + v * r.height()};
}

void click_in_frames(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
  h.move_pointer(at);
  h.run_frame(app);
  h.press();
  h.run_frame(app);
  h.release();
  h.run_frame(app);
  h.run_frames_until_idle(app, 6);
}

ImGuiID label_id(const char* window, std::string_view label) {
  return ImHashStr(label.data(), label.size(), ImHashStr(window));
}

void drag_in_frames(sh::Harness& h, PdfViewerApp& app, sh::Vec2 from, sh::Vec2 to, int steps) {
  h.move_pointer(from);
  h.press();
  h.run_frame(app);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    h.move_pointer({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    h.run_frame(app);
  }
  h.release();
  h.run_frames_until_idle(app, 8);
}

}  // namespace client::app::frame_testing
