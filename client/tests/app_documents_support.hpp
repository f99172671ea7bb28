#pragma once
// What the tests of the application's documents, dialogs and menus share: an application object
// in the headless harness with its own settings and home folders, a three-page score, and the
// frame-by-frame gestures of a user. Only the application's facade and the harness are parsed
// here; a test includes the states it reads itself, and what needs more is defined in
// app_documents_support.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/chord_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "client/tests/toolkit_support.hpp"
#include "platform/src/shell/harness.hpp"

namespace shared::chord_symbol {
struct ChordStampData;
}  // namespace shared::chord_symbol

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

using ::client::toolkit_testing::click_in;
using ::client::toolkit_testing::window_rect;

// Page 1 of a 300 x 400 point PDF as poppler draws it in grey, one byte a point (72 dpi); empty
// when it could not be drawn.
std::string poppler_page(const fs::path& folder, const fs::path& pdf, const std::string& name);

// The middle of a rectangle drawn on the screen, where a click on it lands.
inline sh::Vec2 middle(const theme::Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

// How many of the points in the rows y-4..y+4 of column x differ between two drawn pages.
inline int changed_near(const std::string& a, const std::string& b, int x, int y) {
  int changed = 0;
  for (int dy = -4; dy <= 4; ++dy) changed += a.at((y + dy) * 300 + x) != b.at((y + dy) * 300 + x);
  return changed;
}

// How many strokes the application's annotation document holds.
std::size_t strokes_in(const PdfViewerApp& app);
// A sidecar as older versions wrote it: one stroke ("kept", by "ada", on the second page), and
// the PDF only beside it, not inside.
void write_older_sidecar(const std::filesystem::path& side);
// The chord stamps in the document, by id.
std::map<std::string, shared::chord_symbol::ChordStampData> chord_stamps_in(const PdfViewerApp& app);

class AppDocumentsTest : public ::testing::Test {
 protected:
  // The folders made the home and the settings, and the three-page score written.
  void SetUp() override;
  void TearDown() override { holder.reset(); }

  fs::path score() const { return docs.path() / "score.pdf"; }
  PdfViewerApp* start(sh::Harness& h, std::vector<std::string> args = {}) {
    holder.reset();
    holder = h.create(
        [&](sh::CreationContext& ctx) { return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, args, services)); });
    return static_cast<PdfViewerApp*>(holder.get());
  }
  // The pen drawn across page 0 from (0.2, y) to (0.7, y).
  void draw_line(sh::Harness& h, PdfViewerApp& app, float y);

  history::testing::TempDir home, settings, docs;
  AppServices services = AppServices::offline();
  std::unique_ptr<sh::App> holder;
};

}  // namespace client::app::documents_test
