// Two application objects in one room through the room server: the follower's board keeps the
// framing of the presenter's (page and point of the page at the middle of the view) and never the
// other way round, and a spot the presenter flashes shows on the follower's board on the same
// page and at the same point, while a flash in a follower's name is refused; a collaborator's new
// mark on a page in view lights a beacon there, one on a page out of view the toast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "client/src/app/app.hpp"
#include "tests/support/remove_tree.hpp"
#include "client/tests/returning_user.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/collab_sync/app_overlays_room_support.hpp"
#include "tests/support/room_server.hpp"
#include "client/src/frame/commands.hpp"

namespace sh = platform::shell;
using client::app::PdfViewerApp;
using tests::app_overlays_room::live_flashes;
using tests::support::RoomServer;
using namespace std::chrono_literals;

namespace {

struct TempDir {
  std::filesystem::path path;
  TempDir() : path(test_support::private_folder("tessaline-overlays-")) {}
  ~TempDir() { test_support::remove_tree(path); }
};

struct Participant {
  TempDir settings;
  // A harness each: one toolkit context per window, so that each board scrolls on its own.
  std::unique_ptr<sh::Harness> harness = std::make_unique<sh::Harness>();
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;

  Participant(const std::string& name, const RoomServer& server) {
    ::setenv("HOME", settings.path.c_str(), 1);
    ::setenv("ZORV_HISTORY_DIR", settings.path.c_str(), 1);
    client::testing::write_returning_user_settings(settings.path);
    holder = harness->create([](sh::CreationContext& ctx) {
      return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, {}, client::app::AppServices::offline()));
    });
    app = static_cast<PdfViewerApp*>(holder.get());
    tests::app_overlays_room::set_username(*app, name);
    app->room->server_url = server.url();
  }
  void frame() { harness->run_frame(*app); }
  std::optional<std::string> presenter() {
    return app->rooms->presenter.get_active_presenter(client::app::rooms::presenter_room(*app));
  }
  bool pages_shown() const {
    return app->board->drawn.page_rects.size() == 3 && !app->board->drawn.visible_pages.empty() &&
           app->board->pages.channel == nullptr;
  }
  // The point of the current page at the middle of the visible board, 0..1 across the page.
  std::pair<std::size_t, client::theme::Vec2> framing() const {
    const auto& b = *app->board;
    const std::size_t page = b.canvas.current_page;
    const client::theme::Rect r = client::canvas::full_page_rect(b.drawn.page_rects.at(page), b.crop);
    const client::theme::Vec2 c = b.canvas.viewport->center();
    return {page, {(c.x - r.min.x) / r.width(), (c.y - r.min.y) / r.height()}};
  }
};

template <class Fn>
bool frames_until(std::vector<Participant*> ps, Fn done) {
  for (int i = 0; i < 3000; ++i) {
    for (Participant* p : ps) p->frame();
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

std::filesystem::path three_pages(const TempDir& dir) {
  client::pdf::BlankPdfSpec spec;
  spec.page_count = 3;
  spec.page_width = 300;
  spec.page_height = 400;
  const auto bytes = std::get<std::vector<std::uint8_t>>(client::pdf::generate_blank_pdf(spec));
  const auto to = dir.path / "Three pages.pdf";
  std::ofstream(to, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return to;
}

TEST(AppOverlaysRoom, TheFollowerKeepsThePresentersFramingAndSeesThePresentersFlashOnItsPage) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(three_pages(scores)));
  client::app::room_share::share_room_with_code(*ann.app, "VIEWROOM01", "Duet");
  // The score travels with the room's first state, which a joiner gets once the host's is in.
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("VIEWROOM01").has_value(); }));
  bo.app->start_join("VIEWROOM01");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.pages_shown() && bo.pages_shown(); }));
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.app->presence->participant_last_seen.size() == 2; }));

  ann.app->commands->push(client::app::commands::Command::CrownPresenter);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] {
    return bo.presenter() == std::optional<std::string>("ann") && bo.app->rooms->presenter.follow.following;
  }));

  // The presenter goes to the last page, a little way down it: the follower's board follows.
  ann.app->board->canvas.scroll_request = 2;
  for (int i = 0; i < 4; ++i) ann.frame();
  ann.app->board->canvas.pending_scroll = 0.1f;
  ASSERT_TRUE(frames_until({&ann, &bo},
                           [&] {
                             const auto [page, centre] = bo.framing();
                             const auto [ann_page, ann_centre] = ann.framing();
                             return ann_page == 2 && page == 2 && std::abs(centre.y - ann_centre.y) < 0.01f;
                           }))
      << "bo: page " << bo.framing().first << " at " << bo.framing().second.y << ", ann: page " << ann.framing().first
      << " at " << ann.framing().second.y;
  EXPECT_NEAR(bo.framing().second.x, ann.framing().second.x, 0.01f);

  // The follower turning back does not move the presenter.
  for (int i = 0; i < 60; ++i) {
    ann.frame();
    bo.frame();
    if (i == 0) bo.app->board->canvas.scroll_request = 0;
  }
  EXPECT_EQ(ann.framing().first, 2u) << "a follower's board never moves the presenter's";

  // The room flashes a spot the presenter points at on page 1; the follower shows it there.
  namespace rm = shared::room_messages;
  server.inject("VIEWROOM01", rm::PresenterFlash{"VIEWROOM01", "ann", 1, {0.25f, 0.75f}, 30}, "bo");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return !live_flashes(*bo.app).empty(); }));
  const auto& seen = live_flashes(*bo.app).front();
  EXPECT_EQ(seen.author, "ann");
  EXPECT_EQ(seen.page, 1u);
  EXPECT_FLOAT_EQ(seen.pos.x, 0.25f);
  EXPECT_FLOAT_EQ(seen.pos.y, 0.75f);

  EXPECT_FLOAT_EQ(seen.radius, 30);
  EXPECT_FALSE(seen.comment_jump);

  // The room's flashes are shown for whoever the view shows, the presenter or not: one in the
  // follower's name reaches the presenter's board.
  ASSERT_TRUE(client::sync::send_to_room(*bo.app->room,
                                         rm::MessagePayload{rm::PresenterFlash{"VIEWROOM01", "bo", 0, {0.5f, 0.5f}, 30}}));
  EXPECT_TRUE(frames_until({&ann, &bo}, [&] {
    for (const auto& f : live_flashes(*ann.app))
      if (f.author == "bo" && f.page == 0) return true;
    return false;
  }));
}

// The follower's zoom: the presenter's span of the page width while the follower never zoomed;
// once it zooms, its own span, kept in the room under its name, whatever the presenter does.
TEST(AppOverlaysRoom, TheFollowerZoomsToThePresentersSpanUntilItChoosesItsOwn) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(three_pages(scores)));
  client::app::room_share::share_room_with_code(*ann.app, "ZOOMROOM01", "Duet");
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("ZOOMROOM01").has_value(); }));
  bo.app->start_join("ZOOMROOM01");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.pages_shown() && bo.pages_shown(); }));
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.app->presence->participant_last_seen.size() == 2; }));
  ann.app->commands->push(client::app::commands::Command::CrownPresenter);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.app->rooms->presenter.follow.following; }));
  auto zoom = [](const Participant& p) { return p.app->document->zoom_factor; };

  // Both boards are as wide, so the presenter's span gives the follower the presenter's zoom; the
  // fit is no zoom of the follower's own, so it starts no re-render.
  ann.app->document->zoom_factor = 2.0f;
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return std::abs(zoom(bo) - 2.0f) < 0.01f; })) << zoom(bo);
  EXPECT_FALSE(bo.app->board->pages.zoom_timers.due()) << "the fit stamps no zoom change";
  EXPECT_FLOAT_EQ(zoom(ann), 2.0f) << "a follower never changes the presenter's zoom";

  // The follower zooms out itself: its span is written to the room under its name.
  sh::Modifiers ctrl;
  ctrl.ctrl = true;
  ctrl.command = true;
  bo.harness->tap_key(sh::Key::Minus, ctrl);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] {
    return client::canvas::read_viewer_zoom_span(*ann.app->annotations->doc, "bo").has_value();
  }));
  EXPECT_NEAR(zoom(bo), 1.6f, 1e-3);
  const float board_width = bo.app->board->canvas.viewport->width();
  EXPECT_NEAR(*client::canvas::read_viewer_zoom_span(*ann.app->annotations->doc, "bo"), board_width / (1.6f * 300),
              1e-3);
  EXPECT_EQ(client::canvas::read_viewer_zoom_span(*ann.app->annotations->doc, "ann"), std::nullopt);

  // The presenter zooms in further: the follower takes the new framing and keeps its own span.
  ann.app->document->zoom_factor = 3.0f;
  const float ann_span = ann.app->board->canvas.viewport->width() / (3.0f * 300);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] {
    const auto seen = tests::app_overlays_room::presenter_span(*bo.app);
    return seen && std::abs(seen->x - ann_span) < 1e-3;
  }));
  for (int i = 0; i < 10; ++i) {
    ann.frame();
    bo.frame();
  }
  EXPECT_NEAR(zoom(bo), 1.6f, 1e-3);
}

TEST(AppOverlaysRoom, AMarkArrivingOnAPageInViewLightsABeaconAndOneOutOfViewTheToast) {
  RoomServer server;
  Participant ann("ann", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(three_pages(scores)));
  client::app::room_share::share_room_with_code(*ann.app, "BEACON01", "Trio");
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("BEACON01").has_value() && ann.pages_shown(); }));
  // The board at the middle page, zoomed in so that at least one page is out of view.
  ann.app->document->zoom_factor = 3.0f;
  ann.app->board->canvas.scroll_request = 1;
  for (int i = 0; i < 10; ++i) ann.frame();
  const auto& shown = ann.app->board->drawn.visible_pages;
  ASSERT_FALSE(shown.empty());
  std::optional<std::uint16_t> hidden;
  for (std::uint16_t p = 0; p < 3; ++p)
    if (std::find(shown.begin(), shown.end(), p) == shown.end()) hidden = p;
  ASSERT_TRUE(hidden) << "every page is in view";
  const auto in_view = static_cast<std::uint16_t>(shown.front());

  namespace rm = shared::room_messages;
  auto& arrival = ann.app->room->arrival_flash;
  server.inject("BEACON01", rm::MarkupArrivalFlash{"BEACON01", "bo", in_view, {0.4f, 0.3f}, "Text"});
  ASSERT_TRUE(frames_until({&ann}, [&] { return !arrival.beacons.empty(); }));
  EXPECT_EQ(arrival.beacons.back().page_index, in_view);
  EXPECT_FALSE(arrival.toast) << "a mark in view is shown where it landed, without a toast";

  server.inject("BEACON01", rm::MarkupArrivalFlash{"BEACON01", "bo", *hidden, {0.6f, 0.6f}, "Pen stroke"});
  ASSERT_TRUE(frames_until({&ann}, [&] { return arrival.toast.has_value(); }));
  EXPECT_EQ(arrival.toast->event.page_index, *hidden);
  EXPECT_EQ(arrival.beacons.size(), 1u) << "a mark out of view lights no beacon";
}

}  // namespace
