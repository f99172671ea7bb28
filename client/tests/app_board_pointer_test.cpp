// The pointer the board reports to a room is taken only while the pages themselves are hovered:
// over a bar of the chrome or a window above a page there is none, over the page there is.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/overlays/overlays_room.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_frame_support.hpp"

namespace client::app::documents_test {
namespace {

using frame_testing::on_page;

bool hovered_after_frames(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
  h.move_pointer(at);
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  return overlays::room::board_hovered(h.imgui());
}

TEST_F(AppDocumentsTest, TheBoardIsHoveredOnlyWhereNoBarOrWindowLiesAboveThePage) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 3);

  const sh::Vec2 page_middle = on_page(*app, 0, 0.5f, 0.5f);
  EXPECT_TRUE(hovered_after_frames(h, *app, page_middle));
  // The chrome's top bar lies over the board's top edge.
  EXPECT_FALSE(hovered_after_frames(h, *app, {page_middle.x, 8.0f}));
  // Preferences open above the page.
  app->ticks->preferences_open = true;
  EXPECT_FALSE(hovered_after_frames(h, *app, page_middle));
  app->ticks->preferences_open = false;
  EXPECT_TRUE(hovered_after_frames(h, *app, page_middle));
  h.run_frames_until_idle(*app, 2);
}

}  // namespace
}  // namespace client::app::documents_test
