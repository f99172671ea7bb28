#pragma once
// The sidecar fixtures written by client/tests/golden/make_sidecar_vectors.py.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "base/src/json.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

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

// What layout Vn holds of the full state: the fields it lacks are empty, old fingerboard diagrams
// come back as violins. (This and the next are defined in sidecar_test_support.cpp.)
client::sidecar::SidecarState expected_for_layout(unsigned n, const client::sidecar::SidecarLayout& layout);

// The number of the state's fields that hold something (a present optional, a non-empty table).
int filled_fields(const client::sidecar::SidecarState& s);

// The file with an authorship-log block of these entries inserted at `prefix`: a u64 count, then
// each entry as a u64 length and its bytes.
inline std::vector<uint8_t> with_block(const std::vector<uint8_t>& file, uint64_t prefix,
                                       const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(prefix));
  auto put64 = [&](uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put64(entries.size());
  for (const auto& e : entries) {
    put64(e.size());
    out.insert(out.end(), e.begin(), e.end());
  }
  out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(prefix), file.end());
  return out;
}

}  // namespace sidecar_test
