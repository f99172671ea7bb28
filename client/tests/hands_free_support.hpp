#pragma once
// What the camera page turning tests share: the neural network runtime the build fetched, and the
// small face models built for them with ONNX's Python library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/src/hands_free/face.hpp"
#include "client/src/hands_free/runtime.hpp"

namespace client::hands_free::testing {

inline std::filesystem::path runtime_library() {
  return std::filesystem::path(TESSALINE_BINARY_DIR) / "lib" / "tessaline" / runtime::kLibraryName;
}

// The test models (make_models.py), built once per test program into a temporary folder.
inline std::filesystem::path test_models() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d =
        std::filesystem::temp_directory_path() / ("tessaline-face-models-" + std::to_string(::getpid()));
    const std::string cmd = "/usr/bin/python3 " + std::string(TESSALINE_SOURCE_DIR) +
                            "/client/tests/fixtures/hands_free/make_models.py " + d.string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return d;
  }();
  return dir;
}

inline std::vector<std::uint8_t> bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The runtime loaded from the build's copy.
inline std::shared_ptr<const runtime::Api> loaded_runtime() {
  static const auto api = runtime::load({runtime_library()}, runtime::kLibraryName);
  EXPECT_TRUE(api) << (api ? "" : api.error());
  return api ? *api : nullptr;
}

inline face::FaceModels test_face_models(const std::filesystem::path& detector = test_models() / "face_detector.onnx") {
  auto m = face::FaceModels::load(loaded_runtime(), {bytes_of(detector), bytes_of(test_models() / "face_landmarks.onnx"),
                                                     bytes_of(test_models() / "face_expression.onnx")});
  EXPECT_TRUE(m) << (m ? "" : m.error());
  return std::move(*m);
}

inline face::Image flat_picture(std::uint32_t w, std::uint32_t h, std::uint8_t v) {
  return {w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3, v)};
}

}  // namespace client::hands_free::testing
