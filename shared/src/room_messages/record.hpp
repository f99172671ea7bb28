#pragma once
// What the room messages' headers share: the byte strings, the page position, and the macro that
// declares a message's fields, in wire order, with its equality. The wire format itself is
// described in room_messages.hpp.
#include <cstdint>
#include <vector>

#include "base/src/fields.hpp"

namespace shared::room_messages {

using Bytes = std::vector<uint8_t>;

// A page-normalised position (0 to 1 on both axes), x first.
struct Point {
  float x = 0;
  float y = 0;
  TESSALINE_RECORD(Point, x, y)
  bool operator==(const Point&) const = default;
};

// Every member in declaration order, as TESSALINE_RECORD asks.
#define TESSALINE_ROOM_MESSAGE(Name, ...) \
  TESSALINE_RECORD(Name, __VA_ARGS__)     \
  bool operator==(const Name&) const = default;

}  // namespace shared::room_messages
