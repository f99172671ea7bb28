#pragma once
// The score's metadata sent to the server when a room is shared from a score.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/src/fields.hpp"

namespace shared::room_info {

struct ScoreFields {
  std::string title;
  uint8_t difficulty = 0;
  std::optional<std::string> key_signature;
  std::vector<std::string> composers;
  std::vector<std::string> arrangers;
  std::vector<std::string> genres;
  std::vector<std::string> tags;
  std::optional<std::string> sha256;
  TESSALINE_RECORD(ScoreFields, title, difficulty, key_signature, composers, arrangers, genres, tags, sha256)
  bool operator==(const ScoreFields&) const = default;
};

}  // namespace shared::room_info
