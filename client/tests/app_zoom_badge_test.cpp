// The toolbox's zoom badge in a room, through the application object in the headless window: a
// follower who keeps a zoom of their own sees it, its Match takes the presenter's share of the
// page width and writes it to the room at once, and the next framing of the presenter brings the
// zoom to it; the toolbox's zoom keys give the follower a share of their own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace vs = canvas::overlays::viewport_share;

struct FollowerWindow {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zoom_badge_" + std::to_string(::getpid()));
  sh::Harness h;
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;

  FollowerWindow() {
    std::filesystem::create_directories(dir);
    const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
    std::ofstream(dir / "score.pdf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    holder = h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(PdfViewerApp::new_sandboxed()); });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->headless = true;
  }
  ~FollowerWindow() { std::filesystem::remove_all(dir); }

  bool open() {
    if (!app->open_file_path(dir / "score.pdf")) return false;
    for (int i = 0; i < 300; ++i) {
      frames(1);
      if (!app->board->drawn.page_rects.empty() && app->board->canvas.viewport) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // In a room where "teacher" presents (named in the room document and present) and this client
  // follows.
  void follow_teacher() {
    app->mode = mode::Room{"ZOOM01", std::nullopt, false};
    app->presence->participant_last_seen["teacher"] = h.now();
    auto meta = app->annotations->doc->get_or_insert_map("room_metadata");
    {
      auto txn = app->annotations->doc->transact_mut();
      meta.insert(*txn, "active_presenter_id", platform::crdt::Value(std::string("teacher")));
    }
    app->rooms->presenter.follow.following = true;
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  std::optional<theme::Rect> badge() const { return chrome::rect_of(app->chrome->registry, "zoom_badge"); }
  void click_badge() {
    const auto r = badge();
    ASSERT_TRUE(r);
    h.click({r->center().x, r->center().y});
    frames(3);
  }
  OverlaysState& o() { return overlays::state(*app); }
  std::optional<float> stored_span() {
    return canvas::read_viewer_zoom_span(*app->annotations->doc, app->local_participant_name());
  }
};

TEST(AppZoomBadge, MatchTakesThePresentersShareAndTheZoomFollowsTheNextFraming) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  EXPECT_FALSE(w.badge()) << "outside a room: no badge";
  w.follow_teacher();
  EXPECT_FALSE(w.badge()) << "a follower without a zoom of their own sees none";

  w.o().viewer_span = 1.0f;
  w.o().room_view.presenter_span = theme::Vec2{0.5f, 0.4f};
  w.frames(2);
  ASSERT_TRUE(w.badge());
  w.click_badge();
  ASSERT_TRUE(w.o().viewer_span);
  EXPECT_FLOAT_EQ(*w.o().viewer_span, 0.5f);
  EXPECT_EQ(w.stored_span(), 0.5f) << "written to the room at once";
  EXPECT_TRUE(w.badge()) << "still the follower's own zoom, now the presenter's";

  // The presenter's next framing fits the zoom to half the page width on the board.
  w.o().room_view.presenter_viewport = vs::PendingFraming{0, {0.5f, 0.5f}, theme::Vec2{0.8f, 0.6f}};
  w.frames(3);
  const float board = w.app->board->canvas.viewport->width();
  const float page = w.app->board->pages.sizes.at(0).width;
  EXPECT_NEAR(w.app->document->zoom_factor, board / (0.5f * page), 1e-3f);

  // Without a known share of the presenter's, Match does nothing.
  w.o().viewer_span = 0.7f;
  w.o().room_view.presenter_span.reset();
  w.frames(2);
  w.click_badge();
  EXPECT_FLOAT_EQ(*w.o().viewer_span, 0.7f);
  EXPECT_EQ(w.stored_span(), 0.5f);
}

TEST(AppZoomBadge, TheToolboxZoomKeysGiveTheFollowerAShareOfTheirOwn) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  w.follow_teacher();
  ASSERT_FALSE(w.o().viewer_span);
  const float before = w.app->document->zoom_factor;
  const auto key = chrome::rect_of(w.app->chrome->registry, "zoom_in");
  ASSERT_TRUE(key);
  w.h.click({key->center().x, key->center().y});
  w.frames(3);
  ASSERT_NEAR(w.app->document->zoom_factor, before * 1.2f, 1e-4f);
  ASSERT_TRUE(w.o().viewer_span);
  const float board = w.app->board->canvas.viewport->width();
  const float page = w.app->board->pages.sizes.at(0).width;
  EXPECT_NEAR(*w.o().viewer_span, board / (w.app->document->zoom_factor * page), 1e-4f);
  EXPECT_TRUE(w.badge()) << "the follower now keeps a zoom of their own";
  // The share is written to the room half a second after the last change.
  EXPECT_FALSE(w.stored_span());
  w.h.advance(std::chrono::milliseconds(600));
  w.frames(2);
  EXPECT_TRUE(w.stored_span());
}

}  // namespace
}  // namespace client::app
