#pragma once
// The sidecar fixtures written by client/tests/golden/make_sidecar_vectors.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>

#include "base/src/json.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace sidecar_test {

inline std::filesystem::path golden_dir() {
  return std::filesystem::path(TESSALINE_SOURCE_DIR) / "client/tests/golden/sidecar";
}

inline std::vector<uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The state holding one record of every kind, from the fixtures' JSON form.
inline const client::sidecar::SidecarState& full_state() {
  static const client::sidecar::SidecarState s = [] {
    const auto text = read_file(golden_dir() / "state.json");
    auto r = base::json::read<client::sidecar::SidecarState>(std::span<const uint8_t>(text));
    EXPECT_TRUE(r.has_value()) << r.error();
    return r ? *r : client::sidecar::SidecarState{};
  }();
  return s;
}

}  // namespace sidecar_test
