#pragma once
// The room message of one participant's page, cursor and view, apart from the others
// (room_messages.hpp) for the files that make or read only it.
#include <cstdint>
#include <optional>
#include <string>

#include "shared/src/room_messages/record.hpp"

namespace shared::room_messages {

struct ViewportUpdate {
  std::string room_code;
  std::string user;
  uint64_t page_index = 0;
  std::optional<Point> cursor_pos;
  std::optional<uint64_t> viewport_page;
  std::optional<Point> viewport_center;
  std::optional<Point> viewport_span;
  std::optional<float> client_screen_width;
  std::optional<float> client_screen_height;
  TESSALINE_ROOM_MESSAGE(ViewportUpdate, room_code, user, page_index, cursor_pos, viewport_page, viewport_center,
                         viewport_span, client_screen_width, client_screen_height)
};

}  // namespace shared::room_messages
