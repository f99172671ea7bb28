#pragma once
// The preferences window as the application composes it: what it is handed of the others and its
// opening by the application's own callers.
#include "client/src/frame/frame_step.hpp"
#include "client/src/preferences/preferences_rules.hpp"
#include "client/src/preferences_window/preferences_window.hpp"

namespace client::app::preferences {

using namespace ::client::preferences;

// What the window reads and changes of the application's states.
preferences_window::Deps deps(PdfViewerApp& app);
// Whether the window is open (any of its openers asked and it was not closed since).
bool is_open(const PdfViewerApp& app);

}  // namespace client::app::preferences
