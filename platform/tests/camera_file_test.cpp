#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/src/camera/camera.hpp"

namespace platform::camera {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

void append(Bytes& b, std::initializer_list<int> v) {
  for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
}

// The marker layout of a JPEG picture (its coded data is not a real picture: only where it starts
// and ends and its frame header's size are read here), with an EXIF block holding a thumbnail of
// its own, coded data with stuffed 0xFF bytes and a restart marker, and fill bytes before the end.
Bytes picture(std::uint16_t w, std::uint16_t h, int tag) {
  Bytes b;
  append(b, {0xFF, 0xD8});
  Bytes thumb;
  append(thumb, {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF, 0xD9});
  const std::size_t app1 = 2 + thumb.size();
  append(b, {0xFF, 0xE1, static_cast<int>(app1 >> 8), static_cast<int>(app1 & 255)});
  b.insert(b.end(), thumb.begin(), thumb.end());
  append(b, {0xFF, 0xC0, 0x00, 0x11, 8, h >> 8, h & 255, w >> 8, w & 255, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  append(b, {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0, 2, 0x11, 3, 0x11, 0, 63, 0});
  append(b, {tag, 0xFF, 0x00, 0x12, 0xFF, 0xD0, 0x34, 0xFF, 0x00, tag});
  append(b, {0xFF, 0xFF, 0xD9});
  return b;
}

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("tessaline-file-camera-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
  fs::path write(const std::string& name, const Bytes& b) const {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
    return dir / name;
  }
};

// A clock that moves only when the camera waits.
struct StillClock {
  std::chrono::steady_clock::time_point now{};
  FileClock clock() {
    return {[this] { return now; }, [this](std::chrono::steady_clock::time_point t) { now = std::max(now, t); }};
  }
};

TEST(FileCamera, PlaysAMotionJpegVideoPictureByPictureAt30AFrameSecondAndFromTheStartAgain) {
  Folder f;
  const Bytes a = picture(640, 480, 0x0A), b = picture(320, 240, 0x0B);
  Bytes video = a;
  video.insert(video.end(), b.begin(), b.end());
  append(video, {0x00, 0x00});  // stray bytes between pictures are passed over
  video.insert(video.end(), a.begin(), a.end());
  Bytes cut = b;
  cut.resize(cut.size() - 5);  // a last picture cut off is left out
  video.insert(video.end(), cut.begin(), cut.end());
  StillClock c;
  auto cam = file_camera(f.write("take.mjpeg", video), c.clock());
  ASSERT_TRUE(cam->authorised());
  ASSERT_EQ(cam->open(0, FormatRequest::Mjpeg640x480At30), std::nullopt);
  ASSERT_EQ(cam->start(), std::nullopt);
  const auto started = c.now;
  std::vector<Bytes> seen;
  for (int i = 0; i < 4; ++i) {
    auto frame = cam->next_frame(100ms);
    ASSERT_TRUE(frame) << frame.error();
    ASSERT_TRUE(*frame);
    EXPECT_EQ((*frame)->format, PixelFormat::Mjpeg);
    EXPECT_EQ((*frame)->width, i % 3 == 1 ? 320u : 640u) << i;
    EXPECT_EQ((*frame)->height, i % 3 == 1 ? 240u : 480u) << i;
    EXPECT_NEAR(std::chrono::duration<double>(c.now - started).count(), i / 30.0, 1e-6) << i;
    seen.push_back((*frame)->bytes);
  }
  EXPECT_EQ(seen, (std::vector<Bytes>{a, b, a, a}));
  // A wait shorter than the time to the next frame returns without one.
  auto none = cam->next_frame(10ms);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST(FileCamera, PlaysAFoldersPicturesInNameOrder) {
  Folder f;
  f.write("frame_002.jpg", picture(64, 48, 2));
  f.write("frame_001.JPEG", picture(64, 48, 1));
  f.write("notes.txt", {1, 2, 3});
  StillClock c;
  auto cam = file_camera(f.dir, c.clock());
  ASSERT_EQ(cam->open(0, FormatRequest::HighestFrameRate), std::nullopt);
  ASSERT_EQ(cam->start(), std::nullopt);
  std::vector<Bytes> seen;
  for (int i = 0; i < 3; ++i) seen.push_back((**cam->next_frame(100ms)).bytes);
  EXPECT_EQ(seen, (std::vector<Bytes>{picture(64, 48, 1), picture(64, 48, 2), picture(64, 48, 1)}));
}

TEST(FileCamera, WhatCannotBePlayedIsSaidWhenOpened) {
  Folder f;
  const fs::path empty = f.dir / "empty";
  fs::create_directories(empty);
  struct Case {
    fs::path source;
    std::string says;
  };
  for (const Case& c : {Case{f.dir / "nowhere.mjpeg", (f.dir / "nowhere.mjpeg").string() + " does not exist"},
                        Case{empty, empty.string() + " holds no JPEG pictures"},
                        Case{f.write("clip.mp4", {0, 0, 0, 0x18, 'f', 't', 'y', 'p'}),
                             (f.dir / "clip.mp4").string() + " is not a Motion JPEG video"}}) {
    auto cam = file_camera(c.source);
    const std::optional<CameraError> e = cam->open(0, FormatRequest::Mjpeg640x480At30);
    ASSERT_TRUE(e) << c.says;
    EXPECT_FALSE(e->permission);
    EXPECT_EQ(e->text, c.says);
  }
}

}  // namespace
}  // namespace platform::camera
