#pragma once
// Small helpers that the library window's files share.
#include <cstdint>
#include <string>
#include <string_view>

struct ImGuiWindow;

namespace client::theme {
struct Color32;
struct Rect;
struct Vec2;
}  // namespace client::theme

namespace client::library_window {

// The rectangle of the last item the toolkit drew.
theme::Rect last_item();
// A 1-point line in the toolkit's separator colour across the width left on the line: within a
// column or card it ends where they end, not at the window's edge.
void separator();
// The text without its leading and trailing blanks.
std::string trimmed(std::string_view s);
// Begins a window of this size (smaller where the screen is), first placed in the middle of the
// screen, in the theme's dialog frame (its fill and outline, 24 by 20 points inside, corners of
// 12), with a close box bound to `open`; notes where it lies. Pair with ImGui::End.
void begin_framed_window(const char* title, theme::Vec2 size, bool* open, theme::Rect& where, bool centred = false);
// The colour at this opacity.
theme::Color32 with_alpha(theme::Color32 c, std::uint8_t alpha);

// While it lives, the window's content ends at this screen x where that is nearer than its own
// end, as for a column narrower than the window; the window's end comes back after it.
class ColumnEnd {
 public:
  explicit ColumnEnd(float end);
  ~ColumnEnd();
  ColumnEnd(const ColumnEnd&) = delete;
  ColumnEnd& operator=(const ColumnEnd&) = delete;

 private:
  ImGuiWindow* window_;
  float saved_content_, saved_work_;
};

}  // namespace client::library_window
