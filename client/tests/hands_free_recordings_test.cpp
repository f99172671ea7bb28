/*
 * Checks the installed face models and the camera thread against pictures and recordings made from
 * one portrait. The still pictures go straight through FaceModels::read and are compared with
 * hand-marked points. The recordings go through play, which joins a GestureHub, a RecordingCamera
 * and camera::run, then empties the hub's queues into a Played. Backend, host and hub share one
 * clock that moves only when the file camera waits, so results do not depend on how fast the
 * models run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/src/hands_free/camera.hpp"
#include "client/src/hands_free/face.hpp"
#include "client/tests/hands_free_recordings.hpp"
#include "platform/src/camera/camera.hpp"

namespace client::hands_free {
namespace {

namespace pc = platform::camera;
using namespace std::chrono_literals;

// Points marked by hand on the portrait (pixels of its 512 x 512), and where they fall in the
// 640 x 480 webcam frame the recordings cut from it.
struct Mark {
  const char* what;
  // Index into the 478 landmarks that read returns.
  std::size_t landmark;
  float x, y;
};
constexpr Mark kMarks[] = {
    {"the pupil of the eye on the picture's left", 468, 203.0f, 100.6f},
    {"the pupil of the eye on the picture's right", 473, 246.6f, 103.7f},
    {"the inner corner of the left eye", 133, 214.0f, 102.5f},
    {"the inner corner of the right eye", 362, 237.0f, 104.5f},
    {"the outer corner of the left eye", 33, 193.5f, 100.5f},
    {"the outer corner of the right eye", 263, 258.5f, 103.3f},
    {"the mouth's left corner", 61, 202.8f, 139.1f},
    {"the mouth's right corner", 291, 245.0f, 140.4f},
};
// Scales about pixel centres: the half pixel is added before scaling and taken off after. For
// example 203.0 becomes 203.5 * 1.25 - 0.5 = 253.875. The same formula serves x and y because the
// frame starts at the portrait's top left corner: 512 columns fill 640, and the top 384 rows fill
// 480.
float in_frame(float v) { return (v + 0.5f) * 1.25f - 0.5f; }

TEST(FacePhotographs, LandmarksLandOnTheMarkedEyesAndMouthAndTheEyeScoresReadOpenOrClosed) {
  face::FaceModels models = testing::installed_face_models();
  struct Picture {
    const char* name;
    bool closed;
  };
  for (const Picture& p : {Picture{"open.jpg", false}, Picture{"closed.jpg", true}}) {
    auto r = models.read(testing::recorded_picture(p.name));
    ASSERT_TRUE(r) << r.error();
    // A picture without a face is a successful result with no box, so this needs a check apart
    // from the error above.
    ASSERT_TRUE(r->box) << p.name;
    ASSERT_EQ(r->landmarks.size(), 478u) << p.name;
    for (const Mark& m : kMarks) {
      // The lids close over the pupils: only the corners stay marked on the closed eyes.
      if (p.closed && (m.landmark == 468 || m.landmark == 473)) continue;
      const auto& got = r->landmarks[m.landmark];
      // Four frame pixels are 3.2 pixels of the portrait.
      EXPECT_LT(std::hypot(got[0] - in_frame(m.x), got[1] - in_frame(m.y)), 4.0f)
          << p.name << ": " << m.what << " at " << got[0] << ", " << got[1];
    }
    const face::FaceFeatures f = r->features;
    if (p.closed) {
      EXPECT_GT(f.eye_left, 0.9f) << p.name;
      EXPECT_GT(f.eye_right, 0.9f) << p.name;
    } else {
      EXPECT_LT(f.eye_left, 0.1f) << p.name;
      EXPECT_LT(f.eye_right, 0.1f) << p.name;
    }
    EXPECT_LT(f.lip_left, 0.4f) << p.name;
    EXPECT_LT(f.lip_right, 0.4f) << p.name;
    EXPECT_LT(std::fabs(f.yaw_deg), 10.0f) << p.name;
    ASSERT_EQ(r->scores.size(), 52u);
    // The installed blendshape model gives values only at the four places frame_features reads, 9
    // and 10 for the eyes and 33 and 39 for the mouth. The other 48 must be exactly zero, not just
    // small.
    for (std::size_t i = 0; i < r->scores.size(); ++i)
      if (i != 9 && i != 10 && i != 33 && i != 39) {
        EXPECT_EQ(r->scores[i], 0.0f) << i;
      }
  }
}

// The camera thread on a recording, the recording's clock standing still but for the frames it
// delivers, with the application's models, until the recording has played once.
struct Played {
  std::vector<shared::gesture::ExecutedScroll> commands;
  std::vector<hub::HeadGesture> head_steps;
  // The highest value over all frames of the less closed eye's score.
  float most_blink = 0;
  // What camera::run returned; empty when it ended because of the stop flag and not a failure.
  std::optional<std::string> ended;
};

// A recording as the camera, played on a clock the file camera's pacing moves and stopping at
// `end`, with the installed face models noting the most closed eyes they saw.
class RecordingCamera final : public camera::CameraHost {
 public:
  // Keeps references to stop and most_blink, so both must outlive the camera and every backend and
  // analyser it hands out.
  RecordingCamera(std::filesystem::path recording, std::shared_ptr<hub::Instant> clock, hub::Instant end,
                  std::atomic<bool>& stop, float& most_blink)
      : recording_(std::move(recording)),
        clock_(std::move(clock)),
        end_(end),
        stop_(stop),
        most_blink_(most_blink),
        models_(std::make_shared<face::FaceModels>(testing::installed_face_models())) {}
  std::unique_ptr<pc::CameraBackend> backend() const override {
    // The first function tells the time, the second waits until t by moving the clock there at
    // once. The max keeps the clock from running back when t has already passed. Reaching the end
    // raises the stop flag from inside the wait, which is what ends camera::run.
    return pc::file_camera(recording_, {[clock = clock_] { return *clock; },
                                        [clock = clock_, end = end_, &stop = stop_](hub::Instant t) {
                                          *clock = std::max(*clock, t);
                                          if (*clock >= end) stop = true;
                                        }});
  }
  base::Result<camera::Analyser> models() const override {
    // The shared pointer keeps the models alive in the analyser and lets this const method hand
    // out models that can still be run.
    return camera::Analyser([&most_blink = most_blink_, models = models_](const face::Image& img) {
      auto result = models->features_and_pitch(img);
      // The lower of the two eyes counts, so scores of 0.95 and 0.2 note only 0.2 and one closed
      // eye does not pass for a blink.
      most_blink = std::max(most_blink, std::min(result.first.eye_left, result.first.eye_right));
      return result;
    });
  }
  hub::Instant now() const override { return *clock_; }

 private:
  std::filesystem::path recording_;
  std::shared_ptr<hub::Instant> clock_;
  hub::Instant end_;
  std::atomic<bool>& stop_;
  float& most_blink_;
  std::shared_ptr<face::FaceModels> models_;
};

Played play(const std::filesystem::path& recording, std::chrono::milliseconds length, bool head_tempo) {
  GestureHub hub;
  if (head_tempo) hub.set_head_tempo(true);
  // Starts at the hub's epoch, so the recording's times and the hub's share one origin.
  auto clock = std::make_shared<hub::Instant>(hub.with_state([](hub::HubState& s) { return s.epoch; }));
  const hub::Instant end = *clock + length;
  std::atomic<bool> stop{false};
  Played out;
  // The camera writes into out.most_blink while running, so out has to exist before this line.
  camera::CameraDeps deps{.host = std::make_shared<const RecordingCamera>(recording, clock, end, stop, out.most_blink)};
  // Runs on the calling thread and returns once stop is set, so the queues read below are final.
  out.ended = camera::run(hub, stop, deps);
  out.commands = hub.take_commands();
  out.head_steps = hub.take_head_steps();
  return out;
}

TEST(CameraRecordings, ALongBlinkTurnsThePageAndOpenEyesDoNot) {
  struct Case {
    const char* recording;
    std::size_t turns;
  };
  // The blink is played under both its names and must turn the page exactly once each time.
  for (const Case& c : {Case{"blink.mjpeg", 1}, Case{"blink", 1}, Case{"open.mjpeg", 0}}) {
    const Played p = play(testing::recordings() / c.recording, 2700ms, false);
    EXPECT_EQ(p.ended, std::nullopt) << c.recording;
    // An assertion that ends the test, since commands[0] is read below.
    ASSERT_EQ(p.commands.size(), c.turns) << c.recording << " (eyes closed at most " << p.most_blink << ")";
    if (c.turns) {
      EXPECT_EQ(p.commands[0].action, shared::gesture::NavAction::PageDown);
    }
    // The ordinary blink of the open-eyed recording is seen, but is too short to count.
    EXPECT_GT(p.most_blink, 0.9f) << c.recording;
  }
}

TEST(CameraRecordings, ANodIsOneHeadStep) {
  const Played p = play(testing::recordings() / "nod.mjpeg", 3000ms, true);
  EXPECT_EQ(p.ended, std::nullopt);
  ASSERT_EQ(p.head_steps.size(), 1u);
  EXPECT_TRUE(p.commands.empty());
  // The control: with head tempo on as well, a head that does not nod gives no step.
  const Played still = play(testing::recordings() / "open.mjpeg", 2700ms, true);
  EXPECT_TRUE(still.head_steps.empty());
}

}  // namespace
}  // namespace client::hands_free
