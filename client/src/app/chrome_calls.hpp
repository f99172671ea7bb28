#pragma once
// The chrome's frame as the application composes it: what it is handed of the others, and the
// chrome's call that reads the application itself (the reading on the stand).
#include <string>
#include <vector>

#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace client::ui::chrome {

// What the chrome's frame reads and changes of the application's states.
chrome_frame::Deps deps(app::PdfViewerApp& app);
// The open score's reading as the listening page turner takes it (the reading the score export
// and the bar fixer share): not read yet, with bars it can follow, or without any; its written
// bars, and the first bar of the page in view.
StandReading stand_reading(const app::PdfViewerApp& app);

}  // namespace client::ui::chrome
