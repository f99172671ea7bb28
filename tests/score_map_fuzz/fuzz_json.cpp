// libFuzzer entry: score map texts from a document or a peer. Whatever the bytes, reading must
// not crash; a text that reads as a map must write a text that reads back as the same map and
// writes the same text again, so that a stored map never changes or vanishes on its next read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "shared/src/score_map/schema.hpp"

namespace sm = shared::score_map;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = sm::from_json(text);
  const auto* map = std::get_if<sm::ScoreMap>(&read);
  if (!map) return 0;
  const std::string written = map->to_json();
  auto again = sm::from_json(written);
  const auto* back = std::get_if<sm::ScoreMap>(&again);
  if (!back) std::abort();
  if (!(*back == *map)) std::abort();
  if (back->to_json() != written) std::abort();
  return 0;
}
