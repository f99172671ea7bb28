#pragma once
// What the tests that drive the whole application frame by frame share: waiting for the loader's
// pages, a point on a drawn page, and a pointer drag spread over frames. Defined in
// app_frame_support.cpp, which alone reads the board's state they read.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include <imgui.h>

#include "platform/src/shell/harness.hpp"

namespace client::app {
class PdfViewerApp;
}
namespace client::theme {
struct Rect;
}

namespace client::app::frame_testing {

namespace sh = platform::shell;

// Every page the loader sends has arrived (no placeholder left, the channel closed).
bool all_pages_arrived(const PdfViewerApp& app);

// The loader is a real worker: frames run until its pages have all arrived (the fake clock moves
// 16.7 ms a frame, so 300 frames stay well inside the loader's ten seconds of allowed silence).
// The opened score also goes to its current page first (which scrolls the room kept above the
// first page out of view): frames run on until the pages stand still, so that points taken from
// their rectangles stay where the pages are.
bool run_until_pages(sh::Harness& h, PdfViewerApp& app);

// The window's periodic save runs: the fake clock moves past its 30 s and one frame runs.
void run_periodic_save(sh::Harness& h, PdfViewerApp& app);

// The point at (u, v) of a drawn page, in fractions of its width and height.
sh::Vec2 on_page(const PdfViewerApp& app, std::size_t page, float u, float v);

// Page `page`'s rectangle on the screen as the last frame drew it.
theme::Rect drawn_page_rect(const PdfViewerApp& app, std::size_t page);

// A press and a release in frames of their own at `at`, the pointer brought there first, as a
// hand clicks; then frames until the application is idle.
void click_in_frames(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at);

// The id of `label` inside the toolkit's window `window`, as the toolkit hashes it (the theme's
// buttons draw their labels themselves, so the harness knows them by their ids).
ImGuiID label_id(const char* window, std::string_view label);

// A press at `from`, a frame at each of `steps` points on the way to `to`, and the release.
void drag_in_frames(sh::Harness& h, PdfViewerApp& app, sh::Vec2 from, sh::Vec2 to, int steps);

// The application the test starts keeps its home and settings in these folders of the test's own,
// and starts on a returning user's settings file (the first run's question answered before, so
// its screen does not come up over the board).
void use_own_folders(const std::filesystem::path& home, const std::filesystem::path& settings);

// A blank score of `pages` pages of 300 x 400 points written at `pdf`.
void write_blank_score(const std::filesystem::path& pdf, std::size_t pages);

}  // namespace client::app::frame_testing
