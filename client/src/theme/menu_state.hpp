#pragma once
// Whether the menu bar has a menu open, for the key handling before the frame (Escape belongs to
// an open menu, which it closes).
struct ImGuiContext;

namespace client::theme {

// Whether a menu of the menu bar (or one of its submenus) is open in `context`.
bool bar_menu_open(ImGuiContext* context);

}  // namespace client::theme
