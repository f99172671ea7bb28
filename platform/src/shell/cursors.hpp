#pragma once
// Pointer shapes beyond the toolkit's own, set with ImGui::SetMouseCursor like them: the open hand
// over what can be picked up and dragged, the closed hand while it is dragged. The window shell
// shows them with pictures of its own (the toolkit's platform layer knows only its shapes).
#include <cstdint>
#include <vector>

#include "imgui.h"

namespace platform::shell {

inline constexpr ImGuiMouseCursor kCursorGrab = ImGuiMouseCursor_COUNT;
inline constexpr ImGuiMouseCursor kCursorGrabbing = ImGuiMouseCursor_COUNT + 1;

// One of the shapes above as a picture: straight RGBA rows, top first, and the hot spot.
struct CursorPicture {
  int width = 0, height = 0;
  int hot_x = 0, hot_y = 0;
  std::vector<std::uint8_t> rgba;
};
// The picture of kCursorGrab or kCursorGrabbing; an empty one for any other shape.
CursorPicture cursor_picture(ImGuiMouseCursor shape);

}  // namespace platform::shell
