// The frame helpers of the application tests, declared in app_frame_support.hpp: only this file
// reads the board's state and the toolkit's internal header.
#include "client/tests/app_frame_support.hpp"
#include "client/tests/returning_user.hpp"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/tests/history_test_support.hpp"

namespace client::app::frame_testing {

// Every page the board keeps (those in view and near it) has its image, and no job runs.
bool all_pages_arrived(const PdfViewerApp& app) {
  const canvas::PageLoad& load = app.board->pages;
  const auto& t = load.textures;
  // Without this the loop below would pass over an empty list, and a board with no pages yet would
  // count as loaded.
  if (t.empty()) return false;
  // An empty `held` makes every placeholder count; otherwise only pages flagged in it do, and an
  // index past its end is ignored. With `held` = {true, false} and three textures, only page 0 can
  // hold the result back.
  for (std::size_t p = 0; p < t.size(); ++p)
    if (t[p].placeholder && (load.held.empty() || (p < load.held.size() && load.held[p]))) return false;
  return load.channel == nullptr;
}

void run_periodic_save(sh::Harness& h, PdfViewerApp& app) {
  h.advance(std::chrono::seconds(31));
  h.run_frame(app);
}

bool run_until_pages(sh::Harness& h, PdfViewerApp& app) {
  // The loader draws on a thread of its own: a loaded machine is waited for up to a limit of wall
  // time, never a count of frames.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    h.run_frame(app);
    if (all_pages_arrived(app)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  // The loop also ends at the deadline, so arrival is asked once more.
  if (!all_pages_arrived(app)) return false;
  for (int i = 0; i < 20; ++i) {
    const auto& rects = app.board->drawn.page_rects;
    // The top is copied out because `rects` refers to the board's own list, which the next frame
    // may rewrite.
    const std::optional<float> top = rects.empty() ? std::nullopt : std::optional<float>(rects.front().min.y);
    h.run_frame(app);
    const auto& now = app.board->drawn.page_rects;
    // A pending scroll request would still move the pages, so an unchanged top alone is not
    // enough.
    if (!app.board->canvas.scroll_request && top && !now.empty() && now.front().min.y == *top) return true;
  }
  return true;
}

sh::Vec2 on_page(const PdfViewerApp& app, std::size_t page, float u, float v) {
  // `at` throws for a page without a drawn rectangle, so run a frame that draws it first.
  const auto& r = app.board->drawn.page_rects.at(page);
  return {r.min.x + u * r.width(), r.min.y + v * r.height()};
}

void click_in_frames(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
  h.move_pointer(at);
  // The pointer's new place gets a frame before the press, so the control under it is already
  // hovered.
  h.run_frame(app);
  h.press();
  h.run_frame(app);
  h.release();
  h.run_frame(app);
  h.run_frames_until_idle(app, 6);
}

ImGuiID label_id(const char* window, std::string_view label) {
  // The window's hash seeds the label's, which fits labels directly in the window, not those under
  // a pushed id.
  return ImHashStr(label.data(), label.size(), ImHashStr(window));
}

void drag_in_frames(sh::Harness& h, PdfViewerApp& app, sh::Vec2 from, sh::Vec2 to, int steps) {
  h.move_pointer(from);
  h.press();
  h.run_frame(app);
  // Counting starts at 1 because the press already stood at `from`; 4 steps give t = 0.25, 0.5,
  // 0.75 and 1.
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    h.move_pointer({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    h.run_frame(app);
  }
  h.release();
  h.run_frames_until_idle(app, 8);
}

// The environment belongs to the whole process, so call this before creating the application; the
// values outlast the test.
void use_own_folders(const std::filesystem::path& home, const std::filesystem::path& settings) {
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("ZORV_HISTORY_DIR", settings.c_str(), 1);
  ::unsetenv("ZORV_PROFILE");
  ::unsetenv("XDG_CONFIG_HOME");
  client::testing::write_returning_user_settings(settings);
}

void write_blank_score(const std::filesystem::path& pdf, std::size_t pages) {
  pdf::BlankPdfSpec spec;
  spec.page_count = static_cast<std::uint32_t>(pages);
  spec.page_width = 300;
  spec.page_height = 400;
  auto bytes = pdf::generate_blank_pdf(spec);
  // A failed assertion leaves only this function: the caller runs on with no file written.
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
  const auto& b = std::get<std::vector<std::uint8_t>>(bytes);
  history::testing::spit(pdf, std::string(b.begin(), b.end()));
}

theme::Rect drawn_page_rect(const PdfViewerApp& app, std::size_t page) { return app.board->drawn.page_rects.at(page); }

}  // namespace client::app::frame_testing
