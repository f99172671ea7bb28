#pragma once
// The chrome the window picture program of the chrome draws: the tool rail with an open flyout
// and the timeline bar, apart from the program's window harness.
#include <memory>

#include "client/src/theme/app_theme.hpp"

namespace chrome_screens {

struct Scene;

// A scene of twelve timeline moments with nothing drawn yet.
std::shared_ptr<Scene> make_scene();
// One frame of the scene in `theme`, on a screen of width by height points.
void draw_scene(Scene& scene, client::theme::AppTheme theme, int width, int height);

}  // namespace chrome_screens
