#pragma once
// What the tests of the application's documents, dialogs and menus share: an application object
// in the headless harness with its own settings and home folders, a three-page score, and the
// frame-by-frame gestures of a user.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/chord_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app::documents_test {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::all_pages_arrived;
using frame_testing::drag_in_frames;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using namespace std::chrono_literals;
using ::client::chord_testing::ctrl;

inline sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

// Clicks the widget made under `label`'s id in the window `window` (the themed buttons and boxes
// draw their labels themselves, so the harness knows them by id only). Defined in
// app_documents_support.cpp, which alone parses the toolkit's internal header it needs.
bool click_in(sh::Harness& h, const char* window, const char* label);

// Page 1 of a 300 x 400 point PDF as poppler draws it in grey, one byte a point (72 dpi); empty
// when it could not be drawn.
inline std::string poppler_page(const fs::path& folder, const fs::path& pdf, const std::string& name) {
  const auto r = test_support::run_tool(
      {"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-gray", "-singlefile", pdf.string(), (folder / name).string()});
  if (r.status != 0) return {};
  const std::string pgm = history::testing::slurp(folder / (name + ".pgm"));
  const std::string head = "P5\n300 400\n255\n";
  if (pgm.rfind(head, 0) != 0) return {};
  return pgm.substr(head.size());
}

// How many of the points in the rows y-4..y+4 of column x differ between two drawn pages.
inline int changed_near(const std::string& a, const std::string& b, int x, int y) {
  int changed = 0;
  for (int dy = -4; dy <= 4; ++dy) changed += a.at((y + dy) * 300 + x) != b.at((y + dy) * 300 + x);
  return changed;
}

inline std::size_t strokes_in(const PdfViewerApp& app) {
  return sidecar::from_doc(*app.annotations->doc).strokes.size();
}

class AppDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("ZORV_HISTORY_DIR", settings.path().c_str(), 1);
    ::unsetenv("ZORV_PROFILE");
    ::unsetenv("XDG_CONFIG_HOME");
    pdf::BlankPdfSpec spec;
    spec.page_count = 3;
    spec.page_width = 300;
    spec.page_height = 400;
    auto bytes = pdf::generate_blank_pdf(spec);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    const auto& b = std::get<std::vector<std::uint8_t>>(bytes);
    history::testing::spit(score(), std::string(b.begin(), b.end()));
  }
  void TearDown() override { holder.reset(); }

  fs::path score() const { return docs.path() / "score.pdf"; }
  PdfViewerApp* start(sh::Harness& h, std::vector<std::string> args = {}) {
    holder.reset();
    holder = h.create(
        [&](sh::CreationContext& ctx) { return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, args, services)); });
    return static_cast<PdfViewerApp*>(holder.get());
  }
  // The pen drawn across page 0 from (0.2, y) to (0.7, y).
  void draw_line(sh::Harness& h, PdfViewerApp& app, float y) {
    if (app.chrome->current_tool != tools::ToolType::Pen) {
      h.tap_key(sh::Key::P);
      h.run_frames_until_idle(app, 4);
    }
    drag_in_frames(h, app, on_page(app, 0, 0.2f, y), on_page(app, 0, 0.7f, y), 10);
  }

  history::testing::TempDir home, settings, docs;
  AppServices services = AppServices::offline();
  std::unique_ptr<sh::App> holder;
};

}  // namespace client::app::documents_test
