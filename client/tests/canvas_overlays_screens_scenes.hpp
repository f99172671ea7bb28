#pragma once
// The scenes of the overlays' window pictures (canvas_overlays_screens.cc): each gives the shapes
// drawn over the page in a theme, and some also open the toolkit's windows over it. Compiled in
// canvas_overlays_screens_scenes.cc, apart from the window program that shows them.
#include <functional>
#include <string>
#include <vector>

#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"

namespace canvas_overlays_screens {

inline constexpr int kWidth = 720, kHeight = 560;

struct Screen {
  std::string name;
  std::function<client::theme::Shapes(const client::canvas::paint::PageFrame&, client::theme::AppTheme)> shapes;
  std::function<void(const client::canvas::paint::PageFrame&)> windows = {};  // the toolkit's windows over the page
};

// The scenes in the order they are shown.
std::vector<Screen> scenes();

}  // namespace canvas_overlays_screens
