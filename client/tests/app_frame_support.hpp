#pragma once
// What the tests that drive the whole application frame by frame share: waiting for the loader's
// pages, a point on a drawn page, and a pointer drag spread over frames.
#include <chrono>
#include <cstddef>
#include <optional>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app::frame_testing {

namespace sh = platform::shell;

inline bool all_pages_arrived(const PdfViewerApp& app) {
  const auto& t = app.board->pages.textures;
  if (t.empty()) return false;
  for (const auto& p : t)
    if (p.placeholder) return false;
  return app.board->pages.channel == nullptr;
}

// The loader is a real worker: frames run until its pages have all arrived (the fake clock moves
// 16.7 ms a frame, so 300 frames stay well inside the loader's ten seconds of allowed silence).
// The opened score also goes to its current page first (which scrolls the room kept above the
// first page out of view): frames run on until the pages stand still, so that points taken from
// their rectangles stay where the pages are.
inline bool run_until_pages(sh::Harness& h, PdfViewerApp& app) {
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

// The point at (u, v) of a drawn page, in fractions of its width and height.
inline sh::Vec2 on_page(const PdfViewerApp& app, std::size_t page, float u, float v) {
  const auto& r = app.board->drawn.page_rects.at(page);
  return {r.min.x + u * r.width(), r.min.y + v * r.height()};
}

// A press and a release in frames of their own at `at`, the pointer brought there first, as a
// hand clicks; then frames until the application is idle.
inline void click_in_frames(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
  h.move_pointer(at);
  h.run_frame(app);
  h.press();
  h.run_frame(app);
  h.release();
  h.run_frame(app);
  h.run_frames_until_idle(app, 6);
}

// A press at `from`, a frame at each of `steps` points on the way to `to`, and the release.
inline void drag_in_frames(sh::Harness& h, PdfViewerApp& app, sh::Vec2 from, sh::Vec2 to, int steps) {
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
