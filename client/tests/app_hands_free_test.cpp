#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <imgui_internal.h>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/hands_free/camera.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/tests/app_blank_score_fixture.hpp"
#include "client/tests/hands_free_recordings.hpp"
#include "platform/src/camera/camera.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace hf = ::client::hands_free;

sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

class AppHandsFreeTest : public frame_testing::BlankScoreApp {
 protected:
  // The page turns' distances were laid out at 100 %.
  AppHandsFreeTest() : BlankScoreApp(shared_harness(), 3) { remembered_zoom = 1.0f; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  std::vector<std::string> notices() const {
    std::vector<std::string> out;
    for (const std::string& t : app->board->toasts)
      if (t.rfind("Hands-free", 0) == 0) out.push_back(t);
    return out;
  }
  void metronome_page(bool open) {
    app->ticks->preferences_open = open;
    app->chrome->preferences.page = static_cast<std::uint8_t>(preferences::PreferencesPage::Metronome);
  }
  int started = 0;
  void failing_camera() {
    hands_free::of(*app).set_camera_factory([this](hf::GestureHub hub) {
      ++started;
      hub.fail("No camera could be opened: /dev/video0: No such file or directory");
      return hf::CameraHandle{};
    });
  }
};

TEST_F(AppHandsFreeTest, AFailedCameraSwitchesHandsFreeOffAndIsRetriedOnlyWhenWantedAfresh) {
  failing_camera();
  const std::string notice =
      "Hands-free page turning is off. No camera could be opened: /dev/video0: No such file or directory";
  app->history->config.hands_free.enabled = true;
  frames(4);
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(app->history->config.hands_free.enabled);
  EXPECT_EQ(notices(), std::vector<std::string>{notice});
  EXPECT_EQ(hands_free::of(*app).failure, notice);
  // The Metronome page's head meter wants the camera: it fails once, and is not started again
  // while that page stays open. With the preferences open the failure is no notice over their
  // controls: the page says it where the camera's settings are.
  metronome_page(true);
  frames(6);
  EXPECT_EQ(started, 2);
  EXPECT_EQ(notices().size(), 1u);
  EXPECT_EQ(hands_free::of(*app).failure, notice);
  // Closed and opened again: a fresh want, a fresh start.
  metronome_page(false);
  frames(2);
  EXPECT_EQ(started, 2);
  metronome_page(true);
  frames(2);
  EXPECT_EQ(started, 3);
  // A camera that starts takes the failure's sentence off the page.
  metronome_page(false);
  hands_free::of(*app).set_camera_factory([](hf::GestureHub) { return hf::CameraHandle{}; });
  app->history->config.hands_free.enabled = true;
  frames(2);
  EXPECT_TRUE(hands_free::of(*app).camera_running());
  EXPECT_EQ(hands_free::of(*app).failure, std::nullopt);
}

// The camera waits for a page the board has drawn: pages whose sizes are known but whose images
// have not come yet start no camera, the first image does.
TEST_F(AppHandsFreeTest, TheCameraStartsOnlyOnceAPageHasBeenDrawn) {
  hands_free::of(*app).set_camera_factory([this](hf::GestureHub) {
    ++started;
    return hf::CameraHandle{};
  });
  std::vector<canvas::PageTexture>& textures = app->board->pages.textures;
  ASSERT_NE(textures.at(0).handle, 0u) << "the first page was drawn when the score opened";
  const std::vector<canvas::PageTexture> drawn = textures;
  // As the board holds a document whose sizes came and none of whose images has yet.
  for (canvas::PageTexture& t : textures) t = canvas::PageTexture{t.name, 0, 1, 1, true};
  app->history->config.hands_free.enabled = true;
  h.run_frame(*app);
  EXPECT_EQ(started, 0) << "sized pages, none drawn";
  EXPECT_FALSE(hands_free::of(*app).camera_running());
  textures = drawn;
  h.run_frame(*app);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(hands_free::of(*app).camera_running());
}

// In full screen with hands-free page turning on, the compact toggle at the top-right corner shows,
// whether or not the document has pages yet; out of full screen, or with hands-free off, it never
// does.
TEST_F(AppHandsFreeTest, TheFullScreenToggleShowsInFullScreenWithHandsFreeOnWithOrWithoutPages) {
  hands_free::of(*app).set_camera_factory([](hf::GestureHub) { return hf::CameraHandle{}; });
  const auto toggle_shown = [] {
    const ImGuiWindow* w = ImGui::FindWindowByName("##hands_free_toggle");
    return w && w->Active;
  };
  const std::vector<canvas::PageTexture> pages = app->board->pages.textures;
  ASSERT_FALSE(pages.empty());
  struct Row {
    const char* name;
    bool fullscreen, on, with_pages, shown;
  } rows[] = {
      {"full screen, on, pages", true, true, true, true},
      {"full screen, on, no pages", true, true, false, true},
      {"full screen, off, no pages", true, false, false, false},
      {"full screen, off, pages", true, false, true, false},
      {"window, on, pages", false, true, true, false},
  };
  bool fullscreen = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    app->history->config.hands_free.enabled = row.on;
    if (row.with_pages)
      app->board->pages.textures = pages;
    else
      app->board->pages.textures.clear();
    if (fullscreen != row.fullscreen) {
      h.tap_key(sh::Key::F11);
      fullscreen = row.fullscreen;
    }
    frames(3);
    ASSERT_EQ(app->board->pages.page_count() > 0, row.with_pages);
    EXPECT_EQ(toggle_shown(), row.shown);
  }
  app->board->pages.textures = pages;
  if (fullscreen) h.tap_key(sh::Key::F11);
  frames(2);
}

// Every gesture of the camera, a page turn as a scroll by a share of the window, goes to the scroll
// driver, which eases the board's offset to the newest one's target over 0.28 s: a page turn
// brings the next (or the previous) page's top to the top of the visible area, and asks the
// board for no page request of its own.
TEST_F(AppHandsFreeTest, EachGestureEasesTheBoardToItsTargetThroughTheScrollDriverAndSwitchingOffStopsTheCamera) {
  std::vector<hf::CameraHandle> cameras;
  hands_free::of(*app).set_camera_factory([&](hf::GestureHub) {
    cameras.emplace_back();
    return cameras.back();
  });
  app->history->config.hands_free.enabled = true;
  frames(2);
  ASSERT_EQ(cameras.size(), 1u);
  auto gesture = [&](shared::gesture::NavAction action) {
    hands_free::of(*app).hub().with_state([&](hf::hub::HubState& s) { s.commands.push_back({action, 0.3f}); });
  };
  // How far a page's top stands below the top of the visible area.
  auto top_of = [&](std::size_t page) {
    const BoardState& b = *app->board;
    return b.drawn.page_rects[page].min.y - b.canvas.viewport->min.y;
  };
  const std::uint64_t asked = app->board->page_scrolls_asked;
  struct Turn {
    shared::gesture::NavAction action;
    std::size_t page;
    float lands;  // where the page's top lands below the visible top
  };
  // The first page stands below the bars' room: the first turn brings its top to the top of the
  // visible area, the next one the second page's, and a turn back the first page's again.
  for (const Turn t : {Turn{shared::gesture::NavAction::PageDown, 0, 0.0f},
                       Turn{shared::gesture::NavAction::PageDown, 1, 0.0f},
                       Turn{shared::gesture::NavAction::PageUp, 0, 0.0f}}) {
    SCOPED_TRACE(t.page);
    const float from = top_of(t.page);
    ASSERT_GT(std::abs(from - t.lands), 8.0f);
    gesture(t.action);
    frames(1);
    EXPECT_TRUE(hands_free::of(*app).scroll().active) << "the driver eases the board";
    EXPECT_FALSE(app->board->canvas.scroll_request.has_value()) << "no page request";
    // Half the time in, an ease-out has come more than half the way, and not all of it (the
    // window takes a scroll in the frame after the one that set it).
    h.advance(std::chrono::milliseconds(140));
    frames(2);
    EXPECT_GT(std::abs(top_of(t.page) - t.lands), 1.0f);
    EXPECT_LT(std::abs(top_of(t.page) - t.lands), std::abs(from - t.lands) / 2);
    h.advance(std::chrono::milliseconds(160));
    frames(3);
    EXPECT_NEAR(top_of(t.page), t.lands, 0.5f);
    EXPECT_FALSE(hands_free::of(*app).scroll().active);
    EXPECT_EQ(app->board->canvas.current_page, t.page);
  }
  // A scroll by a share of the window: the board eases by 30 % of its height.
  const float before = top_of(0);
  gesture(shared::gesture::NavAction::ScrollDown);
  frames(1);
  EXPECT_TRUE(hands_free::of(*app).scroll().active);
  h.advance(std::chrono::milliseconds(300));
  frames(3);
  EXPECT_NEAR(before - top_of(0), 0.3f * app->board->canvas.viewport->height(), 1.0f);
  EXPECT_EQ(app->board->page_scrolls_asked, asked);
  // A page request of another road during the ease takes over: the driver sees the offset moved
  // under it and stops.
  gesture(shared::gesture::NavAction::PageDown);
  frames(1);
  ASSERT_TRUE(hands_free::of(*app).scroll().active);
  scroll_to_page(*app->board, 2);
  frames(3);
  EXPECT_EQ(app->board->canvas.current_page, 2u);
  EXPECT_FALSE(hands_free::of(*app).scroll().active);
  // Switched off: the camera thread is asked to stop.
  app->history->config.hands_free.enabled = false;
  frames(1);
  EXPECT_TRUE(cameras[0].stop->load());
}

// The application's own camera thread, models and gesture engine on a recording named as a user
// names one, in real time: the frames run (16 ms of the window's clock each) until the condition
// holds, for 20 seconds at most.
class AppRecordedCameraTest : public AppHandsFreeTest {
 protected:
  void play(const std::string& recording) {
    ::setenv(platform::camera::kCameraFileVariable, (hf::testing::recordings() / recording).c_str(), 1);
  }
  void TearDown() override { ::unsetenv(platform::camera::kCameraFileVariable); }
  bool frames_until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      h.advance(std::chrono::milliseconds(16));
      h.run_frame(*app);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return false;
  }
  float top_of_first_page() const {
    return app->board->drawn.page_rects[0].min.y - app->board->canvas.viewport->min.y;
  }
};

TEST_F(AppRecordedCameraTest, ARecordedLongBlinkTurnsThePage) {
  play("blink.mjpeg");
  ASSERT_EQ(app->board->canvas.current_page, 0u);
  app->history->config.hands_free.enabled = true;
  EXPECT_TRUE(frames_until([&] {
    return app->board->canvas.current_page == 1 && !app->board->canvas.scroll_request.has_value();
  })) << "the board never turned to the next page";
  EXPECT_TRUE(notices().empty()) << notices().front();
}

TEST_F(AppRecordedCameraTest, RecordedOpenEyesWithAnOrdinaryBlinkTurnNothing) {
  play("open.mjpeg");
  const float top = top_of_first_page();
  app->history->config.hands_free.enabled = true;
  // The ordinary blink is seen closing and opening again: by then a long one would have fired.
  bool closed = false;
  EXPECT_TRUE(frames_until([&] {
    const auto r = practice::hands_free::readings(hands_free::of(*app));
    if (r && r->blink > 0.9f) closed = true;
    return closed && r && r->blink < 0.1f;
  })) << "the short blink was never seen";
  EXPECT_EQ(top_of_first_page(), top);
  EXPECT_FALSE(hands_free::of(*app).scroll().active);
  EXPECT_TRUE(hands_free::of(*app).hub().take_commands().empty());
  EXPECT_TRUE(notices().empty()) << notices().front();
}

TEST_F(AppRecordedCameraTest, TheMetronomesHeadTempoFollowsARecordedNod) {
  play("nod.mjpeg");
  shared::metronome::MetronomeConfig& m = app->history->config.metronome;
  m.head_tempo = true;
  const std::uint16_t bpm = m.bpm;
  app::practice_calls::metronome(*app).start_metronome();
  // Hands-free page turning stays off: the head tempo alone wants the camera.
  EXPECT_TRUE(frames_until([&] { return m.bpm != bpm; })) << "the nod never changed the tempo";
  EXPECT_EQ(m.bpm, shared::metronome::head_step(bpm, m.step, true));
  EXPECT_FALSE(app->history->config.hands_free.enabled);
  EXPECT_TRUE(notices().empty()) << notices().front();
}

// The capture starters the page turners hold. A scripted run's object (the sandboxed one) holds
// starters that start nothing: it never opens the camera or the microphone, and what they hand
// back is a stop flag of their own, not set. The program's object holds the devices' own.
using CameraStart = hf::CameraHandle (*)(hf::GestureHub);
using MicrophoneStart = ::client::acoustic_turn::StopFlag (*)(::client::acoustic_turn::ListenerHub);

TEST(ScriptedObject, ItsPageTurnersHoldStartersThatStartNothing) {
  sh::Harness h;
  auto holder = h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(PdfViewerApp::new_sandboxed()); });
  auto& app = static_cast<PdfViewerApp&>(*holder);
  const CameraStart* camera = hands_free::of(app).camera_factory().target<CameraStart>();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(*camera, &hands_free::no_camera);
  ASSERT_NE(acoustic::of(app), nullptr);
  const MicrophoneStart* microphone = acoustic::of(app)->microphone_factory.target<MicrophoneStart>();
  ASSERT_NE(microphone, nullptr);
  EXPECT_EQ(*microphone, &acoustic::no_microphone);
  const hf::CameraHandle first = (*camera)(hands_free::of(app).hub());
  const hf::CameraHandle second = (*camera)(hands_free::of(app).hub());
  EXPECT_FALSE(first.stop->load());
  EXPECT_NE(first.stop, second.stop) << "a fresh flag each time";
  const auto flag = (*microphone)(acoustic::of(app)->hub);
  ASSERT_NE(flag, nullptr);
  EXPECT_FALSE(flag->load());
}

TEST_F(AppHandsFreeTest, TheProgramsObjectHoldsTheDevicesStarters) {
  const CameraStart* camera = hands_free::of(*app).camera_factory().target<CameraStart>();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(*camera, &hf::camera::webcam);
  ASSERT_NE(acoustic::of(*app), nullptr);
  const MicrophoneStart* microphone = acoustic::of(*app)->microphone_factory.target<MicrophoneStart>();
  ASSERT_NE(microphone, nullptr);
  EXPECT_EQ(*microphone, &::client::acoustic_turn::microphone);
}

}  // namespace
}  // namespace client::app
