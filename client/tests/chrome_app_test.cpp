#include <gtest/gtest.h>

#include "client/src/app/app.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::chrome {
namespace {

namespace sh = platform::shell;

sh::Modifiers ctrl(bool shift = false) {
  sh::Modifiers m;
  m.ctrl = true;
  m.command = true;
  m.shift = shift;
  return m;
}

// The window's keys reach the chord layer through the application's input hook and frame.
TEST(ChromeInApp, ChordsOfTheWindowAct) {
  sh::Harness h;
  auto holder = h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(app::PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<app::PdfViewerApp&>(*holder);
  ASSERT_TRUE(app.chrome);
  h.run_frame(app);

  h.tap_key(sh::Key::Q);  // a plain Q is no chord
  EXPECT_FALSE(h.run_frame(app).close_requested);
  h.tap_key(sh::Key::F11);
  auto r = h.run_frame(app);
  EXPECT_EQ(r.fullscreen_requested, true);
  h.tap_key(sh::Key::Escape);  // leaves full screen
  EXPECT_EQ(h.run_frame(app).fullscreen_requested, false);

  h.tap_key(sh::Key::Equals, ctrl());
  h.run_frame(app);
  EXPECT_FLOAT_EQ(app.document->zoom_factor, 1.2f);
  h.tap_key(sh::Key::Num0, ctrl());
  h.run_frame(app);
  EXPECT_FLOAT_EQ(app.document->zoom_factor, 1.0f);

  h.tap_key(sh::Key::Q, ctrl());
  EXPECT_TRUE(h.run_frame(app).close_requested);
}

}  // namespace
}  // namespace client::chrome
