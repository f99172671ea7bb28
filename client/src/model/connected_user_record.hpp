#pragma once
// A person the user met in a room.
#include <cstdint>
#include <string>
#include <vector>

#include "base/src/fields.hpp"

namespace client::model {

struct ConnectedUserRecord {
  std::string username;
  std::uint64_t last_connected = 0;  // unix seconds of the last meeting
  std::vector<std::string> shared_rooms;
  TESSALINE_RECORD(ConnectedUserRecord, username, last_connected, shared_rooms)
  TESSALINE_FIELD_OPTIONS(base::defaulted("shared_rooms"))
  bool operator==(const ConnectedUserRecord&) const = default;
};

}  // namespace client::model
