#pragma once
// The fixture of the tests of the inputs in place over the pages: the application opened on a
// blank score in the headless harness, with clicks, typing and the turned page's points. Only the
// facade, the harness and the marks' records are parsed here; what reads the board's and the
// sidecar's states is defined in app_overlays_fixture.cpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/model/marks.hpp"
#include "client/tests/app_documents_support.hpp"

namespace client::app::documents_test {

// One class for all the test files that use it (not file-local): a test suite spread over files
// must use the same fixture.

class AppOverlaysTest : public AppDocumentsTest {
 protected:
  // Frees the application when a case's turn of a loop ends, before that turn's harness goes.
  struct ReleaseApp {
    AppOverlaysTest* test;
    ~ReleaseApp() { test->holder.reset(); }
  };
  // A press and a release in frames of their own, as a hand clicks.
  // `shown`: frames follow until what the click opened is drawn.
  static void click_at(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at, bool shown = false) {
    frame_testing::click_in_frames(h, app, at);
    if (!shown) return;
    h.run_frame(app);
    h.run_frame(app);
  }
  static void type_and_enter(sh::Harness& h, PdfViewerApp& app, const std::string& text) {
    h.text(text);
    h.run_frame(app);
    h.tap_key(sh::Key::Enter);
    h.run_frames_until_idle(app, 6);
  }
  // Clicks the widget labelled `label` that the last frame drew right of `x` (a window beside a
  // badge, not the toolbox strip's item of that name); false when there is none.
  static bool click_item_right_of(sh::Harness& h, std::string_view label, float x) {
    for (const sh::DrawnItem& item : h.last_items())
      if (item.label == label && item.rect.min_x >= x) {
        h.click({(item.rect.min_x + item.rect.max_x) / 2, (item.rect.min_y + item.rect.max_y) / 2});
        return true;
      }
    return false;
  }
  // Where a canonical page point lies on screen under the document's turn.
  static sh::Vec2 on_screen(const PdfViewerApp& app, std::size_t page, float x, float y);
  // The texts stored in the document.
  static std::vector<model::TextData> texts(const PdfViewerApp& app);
  // The application started on the score with its pages loaded, the user "ann" and the Text tool
  // in hand, writing in `ink`; null when the pages did not come.
  PdfViewerApp* start_writing_text(sh::Harness& h, const std::array<std::uint8_t, 4>& ink);
};

}  // namespace client::app::documents_test
