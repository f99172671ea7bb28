#pragma once
// What the tests that drive the chrome inside the whole application share: the Command chord, a
// blank one-page score in a folder of its own, and the application opened on it in a harness.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/tests/chord_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::chrome::app_testing {

namespace sh = platform::shell;
using ::client::chord_testing::ctrl;

// A blank one-page score in a folder of its own, removed with it.
struct BlankScore {
  std::filesystem::path dir, pdf;
  explicit BlankScore(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))), pdf(dir / "score.pdf") {
    std::filesystem::create_directories(dir);
    const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
    std::ofstream(pdf, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~BlankScore() { std::filesystem::remove_all(dir); }
};

struct OpenScore {
  BlankScore score;
  sh::Harness h;
  std::unique_ptr<sh::App> holder;
  app::PdfViewerApp* app = nullptr;
  explicit OpenScore(const std::string& name) : score(name) {
    holder =
        h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
    app = static_cast<app::PdfViewerApp*>(holder.get());
    EXPECT_TRUE(app->open_file_path(score.pdf));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  std::optional<Rect> rect(std::string_view name) const { return rect_of(app->chrome->registry, name); }
  // The pages come from the loader's worker.
  bool wait_for_pages() {
    for (int i = 0; i < 300 && app->board->drawn.page_rects.empty(); ++i) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !app->board->drawn.page_rects.empty();
  }
  sh::Vec2 on_page(float x, float y) const {
    const Rect p = app->board->drawn.page_rects[0];
    return {p.min.x + x * p.width(), p.min.y + y * p.height()};
  }
  // A pen line across the first page at height y, drawn frame by frame.
  void stroke(float y) {
    h.move_pointer(on_page(0.2f, y));
    h.press();
    frames(1);
    for (int i = 1; i <= 4; ++i) {
      h.move_pointer(on_page(0.2f + 0.1f * i, y));
      frames(1);
    }
    h.release();
    frames(6);
  }
  void click(std::string_view name) {
    const auto r = rect(name);
    ASSERT_TRUE(r) << name;
    h.click({r->center().x, r->center().y});
    frames(4);
  }
};

}  // namespace client::chrome::app_testing
