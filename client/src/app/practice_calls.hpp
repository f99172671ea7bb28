#pragma once
// What the practice aids read of the rest of the application, bound once when they are installed:
// each record's calls look at the application's states when the feature calls them.
#include "client/src/audio/metronome_driver.hpp"

namespace client::practice::metronome {
struct Deps;
}
namespace client::practice::speed_trap {
struct Deps;
}

namespace client::app {

class PdfViewerApp;

namespace practice_calls {

// The metronome's host over the settings, the room connection, the toasts and the camera's nods;
// the synthetic device in runs without sound.
practice::metronome::Deps metronome_deps(PdfViewerApp& app);
// The application's metronome, made when missing.
audio::MetronomeDriver& metronome(PdfViewerApp& app);

// The speed trap's board, document count, presenter, comments, viewer, halo and alert sound.
practice::speed_trap::Deps speed_trap_deps(PdfViewerApp& app);

}  // namespace practice_calls
}  // namespace client::app
