#pragma once
// A comment pin on a score page.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/src/fields.hpp"

namespace client::model {

struct CommentData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  std::array<float, 2> pos = {0.0f, 0.0f};  // page-normalised
  std::string text;
  std::array<std::uint8_t, 4> color = {255, 0, 0, 255};
  std::optional<std::int64_t> timestamp;  // unix milliseconds
  TESSALINE_RECORD(CommentData, id, author, page_index, pos, text, color, timestamp)
  // The time is optional in every JSON form: a missing key, a null, or an array of the first six
  // values leaves it absent.
  TESSALINE_FIELD_OPTIONS(base::defaulted("timestamp"))
  bool operator==(const CommentData&) const = default;
};

}  // namespace client::model
