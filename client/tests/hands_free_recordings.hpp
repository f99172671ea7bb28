#pragma once
// The application's own face models (as the install step built them) and the camera recordings
// make_frames.py makes from the portrait photograph the install step fetched, for the tests that
// run the whole path from a recorded face to a gesture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "client/src/hands_free/camera.hpp"
#include "client/src/hands_free/face.hpp"
#include "client/tests/hands_free_support.hpp"

namespace client::hands_free::testing {

inline std::filesystem::path installed_models() {
  return std::filesystem::path(TESSALINE_BINARY_DIR) / "lib" / "tessaline" / "face-models";
}

inline face::FaceModels installed_face_models() {
  std::array<std::vector<std::uint8_t>, 3> bytes;
  for (std::size_t i = 0; i < face::kModelFiles.size(); ++i) bytes[i] = bytes_of(installed_models() / face::kModelFiles[i]);
  auto m = face::FaceModels::load(loaded_runtime(), bytes);
  EXPECT_TRUE(m) << (m ? "" : m.error());
  return std::move(*m);
}

// The recordings, made once for the build (each test runs in a process of its own) into a folder
// named after the script's and the photograph's times, and moved into place whole.
inline std::filesystem::path recordings() {
  static const std::filesystem::path dir = [] {
    namespace fs = std::filesystem;
    const fs::path script = fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/hands_free/make_frames.py";
    const fs::path photo = fs::path(TESSALINE_SOURCE_DIR) / ".cache/test-pictures/astronaut.png";
    EXPECT_TRUE(fs::is_regular_file(photo)) << photo << " is fetched by scripts/install-deps";
    auto stamp = [](const fs::path& p) {
      std::error_code ec;
      return std::to_string(fs::last_write_time(p, ec).time_since_epoch().count());
    };
    const fs::path done = fs::path(TESSALINE_BINARY_DIR) / ("hands-free-recordings-" + stamp(script) + "-" + stamp(photo));
    if (fs::is_directory(done)) return done;
    const fs::path making = done.string() + ".part-" + std::to_string(::getpid());
    const std::string cmd = "/usr/bin/python3 " + script.string() + " " + photo.string() + " " + making.string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::error_code ec;
    fs::rename(making, done, ec);  // another process may have been first
    fs::remove_all(making, ec);
    return done;
  }();
  return dir;
}

// One of the recordings' JPEG pictures, decoded as the camera thread decodes a frame.
inline face::Image recorded_picture(const std::string& name) {
  face::Image img;
  const platform::camera::CameraFrame frame{platform::camera::PixelFormat::Mjpeg, 640, 480,
                                            bytes_of(recordings() / name)};
  EXPECT_TRUE(camera::decode_frame_into(frame, img)) << name;
  return img;
}

}  // namespace client::hands_free::testing
