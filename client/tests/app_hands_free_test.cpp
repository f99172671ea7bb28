#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/hands_free.hpp"
#include "client/src/app/preferences.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/app/chrome_state.hpp"
#include "client/src/app/app_audio.hpp"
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
  AppHandsFreeTest() : BlankScoreApp(shared_harness(), 3) {}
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
  // The Metronome page's head meter wants the camera: it fails once, and is not started again
  // while that page stays open.
  metronome_page(true);
  frames(6);
  EXPECT_EQ(started, 2);
  EXPECT_EQ(notices().size(), 2u);
  // Closed and opened again: a fresh want, a fresh start.
  metronome_page(false);
  frames(2);
  EXPECT_EQ(started, 2);
  metronome_page(true);
  frames(2);
  EXPECT_EQ(started, 3);
}

TEST_F(AppHandsFreeTest, EachGestureEasesTheBoardToTheNextPageTopAndSwitchingOffStopsTheCamera) {
  std::vector<hf::CameraHandle> cameras;
  hands_free::of(*app).set_camera_factory([&](hf::GestureHub) {
    cameras.emplace_back();
    return cameras.back();
  });
  app->history->config.hands_free.enabled = true;
  frames(2);
  ASSERT_EQ(cameras.size(), 1u);
  // Each gesture eases the board to the next page top: the first page's own (below the room kept
  // for the bars), then the second's.
  auto gesture = [&] {
    hands_free::of(*app).hub().with_state([](hf::hub::HubState& s) {
      s.commands.push_back({shared::gesture::NavAction::PageDown, 0.3f});
    });
  };
  auto top_of = [&](std::size_t page) { return app->board->drawn.page_rects[page].min.y - app->board->canvas.viewport->min.y; };
  EXPECT_GT(top_of(0), 50);
  gesture();
  frames(1);
  EXPECT_TRUE(hands_free::of(*app).scroll().active) << "the scroll eases over 0.28 s";
  h.advance(std::chrono::milliseconds(300));
  frames(3);
  EXPECT_NEAR(top_of(0), 0, 0.5f);
  EXPECT_EQ(app->board->canvas.current_page, 0u);
  gesture();
  frames(1);
  h.advance(std::chrono::milliseconds(300));
  frames(3);
  EXPECT_NEAR(top_of(1), 0, 0.5f);
  EXPECT_EQ(app->board->canvas.current_page, 1u);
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
  ASSERT_GT(top_of_first_page(), 50);
  app->history->config.hands_free.enabled = true;
  EXPECT_TRUE(frames_until([&] { return std::abs(top_of_first_page()) < 0.5f; }))
      << "the board never reached the next page top";
  EXPECT_TRUE(notices().empty()) << notices().front();
}

TEST_F(AppRecordedCameraTest, RecordedOpenEyesWithAnOrdinaryBlinkTurnNothing) {
  play("open.mjpeg");
  const float top = top_of_first_page();
  app->history->config.hands_free.enabled = true;
  // The ordinary blink is seen closing and opening again: by then a long one would have fired.
  bool closed = false;
  EXPECT_TRUE(frames_until([&] {
    const auto r = hands_free::readings(*app);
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
  audio::metronome(*app).start_metronome();
  // Hands-free page turning stays off: the head tempo alone wants the camera.
  EXPECT_TRUE(frames_until([&] { return m.bpm != bpm; })) << "the nod never changed the tempo";
  EXPECT_EQ(m.bpm, shared::metronome::head_step(bpm, m.step, true));
  EXPECT_FALSE(app->history->config.hands_free.enabled);
  EXPECT_TRUE(notices().empty()) << notices().front();
}

}  // namespace
}  // namespace client::app
