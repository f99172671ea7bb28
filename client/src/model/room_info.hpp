#pragma once
// A room's information as the service stores it and a room's edit of it carries it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/src/fields.hpp"

namespace client::model {

// Written with every member in this order (null for an absent optional); read leniently: missing
// members take their empty value, unknown ones are skipped, a wrong type or a repeated member
// makes the record unreadable.
struct RoomInfo {
  std::string title;
  bool title_from_score = false;
  std::uint8_t difficulty = 0;
  std::optional<std::string> key_signature;
  std::vector<std::string> composers;
  std::vector<std::string> arrangers;
  std::vector<std::string> genres;
  std::vector<std::string> tags;
  std::string notes;
  std::optional<std::string> score_sha256;
  TESSALINE_RECORD(RoomInfo, title, title_from_score, difficulty, key_signature, composers, arrangers, genres, tags,
                   notes, score_sha256)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const RoomInfo&) const = default;
};

}  // namespace client::model
