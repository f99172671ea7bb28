#pragma once
// The scene of the notation tools' window pictures (notation_tools_screens.cc), compiled in
// notation_tools_screens_scene.cc apart from the window program that shows it.
#include "client/src/theme/shapes.hpp"

namespace notation_tools_screens {

// The audition marks over a 960 × 600 window, as the toolkit's shapes.
client::theme::Shapes scene_shapes();

}  // namespace notation_tools_screens
