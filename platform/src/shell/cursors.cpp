/*
 * Turns two character drawings into RGBA pictures for the hand cursors. The shape selects a
 * drawing, which is expanded one character to one pixel into a new buffer on each call.
 */
#include "platform/src/shell/cursors.hpp"

#include <array>
#include <string_view>

namespace platform::shell {

namespace {

// The hands at 16 by 16 points: '#' the dark outline, '.' the light palm, ' ' nothing. The
// open hand's fingers stand apart; the closed hand's are curled over the palm.
// clang-format off
constexpr std::array<std::string_view, 16> kOpenHand = {
    "      ##        ",
    "  ## #..###     ",
    " #..##..#..#    ",
    " #..##..#..# #  ",
    "  #..#..#..##.# ",
    "  #..#..#..#..# ",
    "## #.......#..# ",
    "#..##.........# ",
    "#...#........#  ",
    " #...........#  ",
    "  #..........#  ",
    "  #.........#   ",
    "   #........#   ",
    "    #......#    ",
    "     #.....#    ",
    "     #.....#    ",
};
constexpr std::array<std::string_view, 16> kClosedHand = {
    "                ",
    "                ",
    "                ",
    "    ## ## ##    ",
    "   #..#..#..##  ",
    "   #........#.# ",
    "    #.........# ",
    "   ##.........# ",
    "  #...........# ",
    "  #..........#  ",
    "   #.........#  ",
    "   #........#   ",
    "    #.......#   ",
    "     #......#   ",
    "     #......#   ",
    "                ",
};
// clang-format on

CursorPicture picture_of(const std::array<std::string_view, 16>& rows) {
  // The loops follow the length of each row while the size is fixed at 16 by 16, so a row must
  // have exactly 16 characters: a shorter one would shift every pixel after it and leave fewer
  // than 1024 bytes.
  CursorPicture p;
  p.width = 16, p.height = 16, p.hot_x = 8, p.hot_y = 8;
  p.rgba.reserve(16 * 16 * 4);
  for (std::string_view row : rows)
    for (char c : row) {
      // '#' becomes 1a 1a 1a ff and '.' becomes ff ff ff ff. A space becomes ff ff ff 00, white
      // but fully transparent.
      const std::uint8_t v = c == '#' ? 0x1a : 0xff;
      const std::uint8_t a = c == ' ' ? 0 : 0xff;
      for (std::uint8_t channel : {v, v, v, a}) p.rgba.push_back(channel);
    }
  return p;
}

}  // namespace

CursorPicture cursor_picture(ImGuiMouseCursor shape) {
  if (shape == kCursorGrab) return picture_of(kOpenHand);
  if (shape == kCursorGrabbing) return picture_of(kClosedHand);
  // Zero width and height and no bytes tell the caller there is no picture.
  return {};
}

}  // namespace platform::shell
