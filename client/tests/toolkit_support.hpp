#pragma once
// The toolkit's windows as the application tests find them, by name, in the harness's context.
// Defined in toolkit_support.cpp, the one file that reads the toolkit's internal header.
#include <cstdint>
#include <optional>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "platform/src/shell/harness.hpp"

struct ImGuiWindow;

namespace client::toolkit_testing {

// Clicks the widget made under `label`'s id in the window `window` (the themed buttons and boxes
// draw their labels themselves, so the harness knows them by id only); false when the window or
// the widget was not drawn.
bool click_in(platform::shell::Harness& h, const char* window, const char* label);

// Where the toolkit's window `window` lies on the screen; none when there is no such window.
std::optional<theme::Rect> window_rect(platform::shell::Harness& h, const char* window);

// The padding between the window's border and its contents; none when there is no such window.
std::optional<theme::Vec2> window_padding(platform::shell::Harness& h, const char* window);

// One vertex of a window's draw list: its place on screen, its texture coordinates and its colour
// (0xAABBGGRR, as the toolkit packs it).
struct DrawnVertex {
  theme::Vec2 pos;
  theme::Vec2 uv;
  std::uint32_t col = 0;
};

// The draw list of the toolkit's window `window` as the last frame left it; none when there is no
// such window.
std::optional<std::vector<DrawnVertex>> window_vertices(platform::shell::Harness& h, const char* window);

// The toolkit's window `window` in the context that is current (a theme test harness's, after its
// frames); null when there is no such window. And where a window lies on the screen now.
ImGuiWindow* current_window(const char* window);
theme::Rect window_rect_of(const ImGuiWindow& w);

}  // namespace client::toolkit_testing
