#pragma once
// The scene of the toolbox window pictures (toolbox_screens.cc), compiled in
// toolbox_screens_scene.cc apart from the window program that shows it.
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/ui/toolbar/toolbox.hpp"

namespace toolbox_screens {

inline constexpr int kWidth = 1100, kHeight = 640;

// Draws the strip's content and every tool's row below it, in the theme, over a window of
// kWidth × kHeight.
void draw_scene(ImGuiContext* gui, client::ui::toolbar::StripState& strip, client::theme::AppTheme th);

}  // namespace toolbox_screens
