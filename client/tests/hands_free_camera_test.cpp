/*
 * Checks the way from a camera's bytes to a page turn: frames converted to RGB and compared with
 * ffmpeg's own conversion, the steps of the camera loop and the sentence a failure ends with, and
 * the starting, stopping and pausing around it. Most loop tests call `run` on the test's own
 * thread, where a script hands out the frames, moves the clock and sets the stop flag when it runs
 * out, so their times are exact. The tests of `start` use a real thread and must wait for it. The
 * conversion test needs an `ffmpeg` program on the path.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/src/hands_free/camera.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/tests/hands_free_scripted_camera.hpp"
#include "client/tests/hands_free_support.hpp"
#include "tests/support/eventually.hpp"

namespace client::hands_free::camera {
namespace {

namespace fs = std::filesystem;
namespace pc = platform::camera;
using namespace std::chrono_literals;
using testing::CameraScript;

// ---- conversions against ffmpeg ---------------------------------------------------------------

std::optional<face::Image> decode_frame(const pc::CameraFrame& f) {
  face::Image img;
  // A refused frame gives nothing at all, so no test can read what the decoder may have left in
  // the image.
  if (!decode_frame_into(f, img)) return std::nullopt;
  return img;
}

// Runs the `ffmpeg` program over files in a directory named after the process id, so that test
// processes running side by side do not overwrite each other's files. Each call reuses the same
// file names, so the output is read into memory before the next one.
struct Ffmpeg {
  fs::path dir = fs::temp_directory_path() / ("tessaline-ffmpeg-" + std::to_string(::getpid()));
  Ffmpeg() { fs::create_directories(dir); }
  ~Ffmpeg() { fs::remove_all(dir); }
  // Converts raw bytes of one format into another; the output's bytes.
  std::vector<std::uint8_t> convert(const std::vector<std::uint8_t>& in, const std::string& from, const std::string& to,
                                    int w, int h, const std::string& extra = "") {
    const fs::path src = dir / "in.raw", dst = dir / "out.raw";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // ffmpeg opens the file.
    std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(in.data()), static_cast<long>(in.size()));
    const std::string cmd = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt " + from + " -s " + std::to_string(w) +
                            "x" + std::to_string(h) + " -i " + src.string() + " " + extra + " -f rawvideo -pix_fmt " +
                            to + " " + dst.string();
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function returning void.
    // After a failure the output is still read and returned.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return testing::bytes_of(dst);
  }
  std::vector<std::uint8_t> mjpeg(const std::vector<std::uint8_t>& rgb, int w, int h) {
    const fs::path src = dir / "in.rgb", dst = dir / "out.jpg";
    std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), static_cast<long>(rgb.size()));
    // `-huffman default` keeps the standard tables instead of ones fitted to the picture. Only
    // then can a decoder still read the frame once `without_dht` has cut its tables out.
    const std::string cmd = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(w) + "x" +
                            std::to_string(h) + " -i " + src.string() +
                            " -c:v mjpeg -huffman default -q:v 2 -frames:v 1 -f mjpeg " + dst.string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return testing::bytes_of(dst);
  }
  std::vector<std::uint8_t> decode_jpeg(const std::vector<std::uint8_t>& jpeg) {
    const fs::path src = dir / "in.jpg", dst = dir / "out.rgb";
    std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), static_cast<long>(jpeg.size()));
    const std::string cmd = "ffmpeg -loglevel error -y -i " + src.string() + " -f rawvideo -pix_fmt rgb24 " + dst.string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return testing::bytes_of(dst);
  }
};

// A smooth picture, so that chroma shared between pixels changes little between them.
std::vector<std::uint8_t> gradient(int w, int h) {
  std::vector<std::uint8_t> v;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // No channel wraps at the sizes used: at 64 by 48 red ends at 40 + 3 * 63 = 229, green at
      // 200 - 4 * 47 = 12 and blue at 90 + 63 + 47 = 200. Red would pass 255 from x = 72 and green
      // would fall below 0 from y = 51, which puts a sharp edge into the picture.
      v.push_back(static_cast<std::uint8_t>(40 + 3 * x));
      v.push_back(static_cast<std::uint8_t>(200 - 4 * y));
      v.push_back(static_cast<std::uint8_t>(90 + x + y));
    }
  return v;
}

int largest_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  int most = 0;
  // Stops at the shorter of the two, as a difference in size is reported above but does not end
  // the function.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(int{a[i]} - int{b[i]}));
  return most;
}

// Without its Huffman tables, as many cameras send their frames.
std::vector<std::uint8_t> without_dht(const std::vector<std::uint8_t>& jpeg) {
  // The two bytes that open a JPEG have no length after them, so they are copied before the walk
  // over the segments.
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t i = 2;
  // Each segment is 0xFF, a marker byte and a length of two bytes, high byte first. The walk ends
  // at 0xDA, the start of the scan: compressed data follows it, which is not divided into segments
  // with lengths.
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    const std::size_t len = (std::size_t{jpeg[i + 2]} << 8) | jpeg[i + 3];
    if (jpeg[i + 1] != 0xC4) out.insert(out.end(), jpeg.begin() + static_cast<long>(i), jpeg.begin() + static_cast<long>(i + 2 + len));
    // The length counts its own two bytes but not the marker's two: with length bytes 0x00 0x43 it
    // is 67, and the next segment begins 69 bytes on.
    i += 2 + len;
  }
  out.insert(out.end(), jpeg.begin() + static_cast<long>(i), jpeg.end());
  return out;
}

// The picture is first turned into the camera's format by ffmpeg, then back to RGB by both sides
// from those same bytes. What the first conversion loses is therefore lost for both and does not
// count as a difference.
TEST(CameraFrames, DecodedAsFfmpegConvertsTheSameBytes) {
  Ffmpeg ff;
  const int w = 16, h = 8;
  const std::vector<std::uint8_t> rgb = gradient(w, h);
  struct Row {
    std::string name;
    pc::PixelFormat format;
    std::string ffmpeg_name;
    // The largest difference allowed in any one byte: 0 where the channels are only copied or
    // reordered, a little where they are computed from luma and chroma and rounding may differ.
    int tolerance;
  };
  const std::vector<Row> rows = {
      {"YUYV 4:2:2", pc::PixelFormat::Yuyv, "yuyv422", 4},
      {"NV12", pc::PixelFormat::Nv12, "nv12", 4},
      {"grey", pc::PixelFormat::Grey, "gray", 0},
      {"RGB", pc::PixelFormat::Rgb, "rgb24", 0},
      {"BGR", pc::PixelFormat::Bgr, "bgr24", 0},
  };
  for (const Row& r : rows) {
    const std::vector<std::uint8_t> bytes = ff.convert(rgb, "rgb24", r.ffmpeg_name, w, h);
    const std::vector<std::uint8_t> want =
        ff.convert(bytes, r.ffmpeg_name, "rgb24", w, h, "-sws_flags neighbor+accurate_rnd+full_chroma_int");
    const auto got = decode_frame({r.format, w, h, bytes});
    ASSERT_TRUE(got) << r.name;
    EXPECT_LE(largest_difference(got->rgb, want), r.tolerance) << r.name;
  }
  // Motion JPEG as ffmpeg decodes it, with and without its Huffman tables.
  const int jw = 64, jh = 48;
  const std::vector<std::uint8_t> jpeg = ff.mjpeg(gradient(jw, jh), jw, jh);
  const std::vector<std::uint8_t> want = ff.decode_jpeg(jpeg);
  const auto with = decode_frame({pc::PixelFormat::Mjpeg, jw, jh, jpeg});
  ASSERT_TRUE(with);
  EXPECT_LE(largest_difference(with->rgb, want), 3);
  const std::vector<std::uint8_t> bare = without_dht(jpeg);
  // Shows that tables were really cut out; otherwise the comparison below would decode the same
  // bytes twice.
  ASSERT_LT(bare.size(), jpeg.size());
  const auto without = decode_frame({pc::PixelFormat::Mjpeg, jw, jh, bare});
  ASSERT_TRUE(without);
  EXPECT_EQ(without->rgb, with->rgb);
}

TEST(CameraFrames, RefusedWhenTheyDoNotFitTheirSize) {
  struct Row {
    std::string name;
    pc::CameraFrame frame;
  };
  // Buffers too long are refused like those too short. YUYV at 2 by 1 takes 4 bytes and gets 5;
  // NV12 at 2 by 2 takes 4 + 2 = 6 and gets 5. The NV12 frame of odd width has 3 * 2 * 3 / 2 = 9
  // bytes, so its length agrees and only the width is wrong.
  const std::vector<Row> rows = {
      {"odd-length YUYV", {pc::PixelFormat::Yuyv, 2, 1, {1, 2, 3, 4, 5}}},
      {"YUYV of another size", {pc::PixelFormat::Yuyv, 4, 1, {1, 2, 3, 4}}},
      {"NV12 of odd width", {pc::PixelFormat::Nv12, 3, 2, std::vector<std::uint8_t>(9)}},
      {"NV12 short", {pc::PixelFormat::Nv12, 2, 2, std::vector<std::uint8_t>(5)}},
      {"RGB short", {pc::PixelFormat::Rgb, 2, 2, std::vector<std::uint8_t>(11)}},
      {"grey long", {pc::PixelFormat::Grey, 2, 2, std::vector<std::uint8_t>(5)}},
      {"JPEG that is not one", {pc::PixelFormat::Mjpeg, 2, 2, {0xFF, 0xD8, 0x00}}},
  };
  for (const Row& r : rows) EXPECT_FALSE(decode_frame(r.frame)) << r.name;
}

// ---- the thread's steps ------------------------------------------------------------------------

pc::CameraFrame rgb_frame(std::uint8_t v, std::uint32_t w = 8, std::uint32_t h = 6) {
  return {pc::PixelFormat::Rgb, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3, v)};
}

// A camera host whose calls each test sets: the device, the models, and the steady clock unless
// the test sets another.
struct FakeCamera final : CameraHost {
  std::function<std::unique_ptr<pc::CameraBackend>()> open_device;
  std::function<base::Result<Analyser>()> load_models;
  std::function<hub::Instant()> clock = [] { return std::chrono::steady_clock::now(); };
  std::unique_ptr<pc::CameraBackend> backend() const override { return open_device(); }
  base::Result<Analyser> models() const override { return load_models(); }
  hub::Instant now() const override { return clock(); }
};

// A camera loop with everything in working order, which a test then spoils or feeds in one place.
// `run` stays on the calling thread, so `analysed` needs no lock. The callbacks hold `this`, so
// the bench must stay where it was built.
struct Bench {
  GestureHub hub;
  std::shared_ptr<CameraScript> script = std::make_shared<CameraScript>();
  std::atomic<bool> stop{false};
  std::vector<std::uint64_t> analysed;  // ms since the hub's epoch
  std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
  // Shares the host with `camera`, so a test may still replace the host's functions after the
  // bench is built.
  CameraDeps deps{.host = camera};
  hub::Instant epoch = hub.with_state([](hub::HubState& s) { return s.epoch; });
  Bench() {
    // The script's clock starts at the hub's epoch, which makes the recorded times count from 0.
    script->now = epoch;
    camera->open_device = [s = script] { return std::make_unique<testing::ScriptedCamera>(s); };
    camera->clock = [s = script] { return s->now; };
    camera->load_models = [this]() -> base::Result<Analyser> {
      return Analyser([this](const face::Image& img) {
        analysed.push_back(static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(script->now - epoch).count()));
        return std::pair{face::FaceFeatures{img.rgb[0] / 255.0f, img.rgb[0] / 255.0f, 0, 0, 0}, 0.0f};
      });
    };
    // Without this the loop would have no reason to end once the frames are used up.
    script->exhausted = [this] { stop = true; };
  }
  // Written with its namespace because plain `run` would find this method. The member named
  // `camera` is no obstacle: before `::` only namespaces and types are looked up.
  std::optional<std::string> run() { return camera::run(hub, stop, deps); }
};

TEST(CameraThread, EachStepFailsWithItsSentence) {
  const std::string permission =
      "Camera access was not allowed. Add your user to the video group (sudo usermod -aG video $USER), then log in "
      "again.";
  struct Row {
    std::string name;
    std::function<void(Bench&)> set;
    std::optional<std::string> ends;
  };
  const std::vector<Row> rows = {
      {"no answer to the request within two minutes",
       [](Bench& b) {
         b.script->authorised = false;
         b.script->answer.reset();
       },
       permission},
      {"the request refused",
       [](Bench& b) {
         b.script->authorised = false;
         b.script->answer = false;
       },
       permission},
      {"the models",
       [](Bench& b) { b.camera->load_models = []() -> base::Result<Analyser> { return base::err("no file"); }; },
       "Could not load the face models: no file"},
      {"a device refused for rights",
       [](Bench& b) {
         // The `true` marks a refusal for rights. The other format has no error set here, yet the
         // run ends with this sentence.
         b.script->open_mjpeg_error = pc::CameraError{true, "/dev/video0: Permission denied"};
       },
       "Camera access was not allowed: /dev/video0: Permission denied. Add your user to the video group (sudo "
       "usermod -aG video $USER), then log in again."},
      {"neither format opens",
       [](Bench& b) {
         b.script->open_mjpeg_error = pc::CameraError{false, "no motion JPEG"};
         // The sentence carries the error of the second format tried, not that of the first.
         b.script->open_fastest_error = pc::CameraError{false, "busy"};
       },
       "No camera could be opened: busy"},
      {"the stream",
       [](Bench& b) {
         b.script->start_error = pc::CameraError{false, "no buffers"};
       },
       "The camera would not start: no buffers"},
      {"a frame",
       [](Bench& b) {
         b.script->steps.push_back({33ms, {}, "unplugged"});
       },
       "The camera stopped: unplugged"},
      {"stopped as asked",
       [](Bench& b) {
         b.script->steps.push_back({33ms, rgb_frame(9), {}});
       },
       std::nullopt},
  };
  for (const Row& r : rows) {
    // A new bench for each row, as the stop flag and the script of the one before are used up.
    Bench b;
    r.set(b);
    EXPECT_EQ(b.run(), r.ends) << r.name;
  }
  Bench waited;
  waited.script->authorised = false;
  waited.script->answer.reset();
  (void)waited.run();
  // The two minutes are checked as the time passed to the request, so the test does not wait them
  // out.
  EXPECT_EQ(waited.script->asked_for, 120s);
  // Without motion JPEG the fastest format is opened, and the stream is stopped at the end.
  Bench fallback;
  fallback.script->open_mjpeg_error = pc::CameraError{false, "no motion JPEG"};
  EXPECT_EQ(fallback.run(), std::nullopt);
  EXPECT_EQ(fallback.script->opened,
            (std::vector<pc::FormatRequest>{pc::FormatRequest::Mjpeg640x480At30, pc::FormatRequest::HighestFrameRate}));
  EXPECT_TRUE(fallback.script->stopped.load());
}

// Frames come at 0, 33, 66, 99, 132 and 165 ms, the broken one at 198, then at 231, 264 and 297.
// The broken one is due but cannot be decoded, so it is not recorded; 231 is only 33 ms after it,
// and 264 is the next one analysed.
TEST(CameraThread, AnalysesAtMostOneFrameEvery66Milliseconds) {
  Bench b;
  for (int i = 0; i < 6; ++i) b.script->steps.push_back({i == 0 ? 0ms : 33ms, rgb_frame(9), {}});
  // A broken frame counts for the throttle: the next is not looked at before 66 ms.
  b.script->steps.push_back({33ms, pc::CameraFrame{pc::PixelFormat::Yuyv, 8, 6, std::vector<std::uint8_t>(7)}, {}});
  b.script->steps.push_back({33ms, rgb_frame(9), {}});
  b.script->steps.push_back({33ms, rgb_frame(9), {}});
  b.script->steps.push_back({33ms, rgb_frame(9), {}});
  EXPECT_EQ(b.run(), std::nullopt);
  EXPECT_EQ(b.analysed, (std::vector<std::uint64_t>{0, 66, 132, 264}));
}

TEST(CameraThread, ALongBrightBlinkTurnsTheBoardToTheNextPage) {
  // Frames every 33 ms; the test models close both eyes when the picture is bright.
  Bench b;
  face::FaceModels models = testing::test_face_models();
  auto shared_models = std::make_shared<face::FaceModels>(std::move(models));
  b.camera->load_models = [shared_models]() -> base::Result<Analyser> {
    return Analyser([shared_models](const face::Image& img) { return shared_models->features_and_pitch(img); });
  };
  for (int i = 0; i < 5; ++i) b.script->steps.push_back({33ms, rgb_frame(0, 640, 480), {}});
  // The bright frames span 26 * 33 = 858 ms, and all of it must yield a single command.
  for (int i = 0; i < 26; ++i) b.script->steps.push_back({33ms, rgb_frame(255, 640, 480), {}});
  EXPECT_EQ(b.run(), std::nullopt);
  const std::vector<shared::gesture::ExecutedScroll> commands = b.hub.take_commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].action, shared::gesture::NavAction::PageDown);
  // The board, 30 points into its first page, eases to the second page's top in 0.28 s.
  viewport::ScrollDriver driver;
  viewport::BoardGeometry g{{0, 1200, 2400}, 30, 700, 3600};
  ASSERT_TRUE(driver.step(g, commands, 1.0));
  // The new offset goes back into the geometry, as the next step starts from where the board now
  // stands. The move began at 1.0 and lasts until 1.28, so 1.1 falls within it and 1.3 finds it
  // finished exactly on the page's top.
  g.offset = *driver.step(g, {}, 1.1);
  EXPECT_GT(g.offset, 30);
  EXPECT_LT(g.offset, 1200);
  EXPECT_EQ(driver.step(g, {}, 1.3), 1200.0f);
}

TEST(CameraThread, StartsAThreadThatStopsOnItsFlagWithoutAFailure) {
  GestureHub hub;
  auto script = std::make_shared<CameraScript>();
  std::atomic<int> exhausted{0};
  // Only counts and does not set the stop flag, so that it is the handle's request that ends the
  // thread. The counter is atomic because the camera's thread raises it.
  script->exhausted = [&] { ++exhausted; };
  auto camera = std::make_shared<FakeCamera>();
  camera->open_device = [script] { return std::make_unique<testing::ScriptedCamera>(script); };
  camera->load_models = []() -> base::Result<Analyser> {
    return Analyser([](const face::Image&) { return std::pair{face::no_face(), 0.0f}; });
  };
  const CameraHandle handle = start(hub, CameraDeps{.host = camera});
  // The thread waits for frames that never come, 100 ms at most each time, and sees the flag.
  while (exhausted.load() == 0) std::this_thread::sleep_for(1ms);
  handle.request_stop();
  EXPECT_TRUE(test_support::eventually([&] { return script->stopped.load(); }));
  EXPECT_EQ(hub.take_failure(), std::nullopt);
}

// A camera thread asked to stop while it still loads the face models is waited for, so that the
// program does not go (and the models' runtime with it) while the thread is inside it.
TEST(CameraThread, AThreadStillLoadingItsModelsIsWaitedFor) {
  GestureHub hub;
  std::atomic<bool> release{false}, loaded{false};
  auto camera = std::make_shared<FakeCamera>();
  auto script = std::make_shared<CameraScript>();
  camera->open_device = [script] { return std::make_unique<testing::ScriptedCamera>(script); };
  // Holds the thread inside the loading until the test lets go. It captures the test's locals by
  // reference, so the thread has to be finished before the test returns.
  camera->load_models = [&]() -> base::Result<Analyser> {
    while (!release.load()) std::this_thread::sleep_for(1ms);
    loaded = true;
    return base::err(std::string("no models here"));
  };
  const CameraHandle handle = start(hub, CameraDeps{.host = camera});
  // Asked before `release` is set, so the request finds the thread in the middle of loading, where
  // it cannot look at its flag.
  handle.request_stop();
  EXPECT_FALSE(wait_for_camera_threads(50ms)) << "the thread is still loading";
  release = true;
  EXPECT_TRUE(wait_for_camera_threads(10s));
  EXPECT_TRUE(loaded.load());
}

TEST(HandsFree, TheCameraStartsWhenWantedAndThePauseSaysSo) {
  int started = 0;
  std::vector<CameraHandle> handles;
  // The starter stands in for a real thread and counts its calls. The handle is returned as a
  // copy, and the copy kept here shares its stop flag, which is how the test sees the request to
  // stop.
  HandsFree h({}, [&](GestureHub) {
    ++started;
    handles.emplace_back();
    return handles.back();
  });
  h.sync_camera(true, {});
  // Wanted again while already running: no second camera is started.
  h.sync_camera(true, {});
  EXPECT_EQ(started, 1);
  h.sync_camera(false, {});
  EXPECT_TRUE(handles[0].stop->load());
  EXPECT_FALSE(h.camera_running());
  // Off: only the notice says how to turn it on.
  EXPECT_FALSE(h.toggle_pause(false, 3.0));
  EXPECT_FALSE(h.paused());
  EXPECT_EQ(h.notice()->text, "Hands-free page turning is off \u2014 turn it on in Preferences");
  EXPECT_TRUE(h.toggle_pause(true, 4.0));
  EXPECT_TRUE(h.paused());
  EXPECT_EQ(h.notice()->text, "\u23F8 Auto-Scroll Paused");
  h.toggle_pause(true, 5.0);
  EXPECT_FALSE(h.paused());
  EXPECT_EQ(h.notice()->text, "\u25B6 Auto-Scroll Active");
  EXPECT_TRUE(h.notice()->positive);
}

}  // namespace
}  // namespace client::hands_free::camera
