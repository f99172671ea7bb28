#pragma once
// What the audio takes' and the magic pen's ink tests read and set of the running application's
// board and settings: the pins' state, the stroke being drawn and the last one stored, and the
// magic pen's settings. Defined in app_audio_takes_support.cpp, which alone reads the board's
// and the settings' states.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace client::app {
class PdfViewerApp;
}

namespace client::app::audio_takes_testing {

// Whether the Audio tool waits with a point for a pin (a recording started there).
bool audio_pin_pending(const PdfViewerApp& app);
// The pin whose clip is playing, none when none is.
std::optional<std::string> playing_pin(const PdfViewerApp& app);
// The comment pin whose popup is open, none when none is.
std::optional<std::string> pin_popup(const PdfViewerApp& app);
// How many points the stroke being drawn has, none when none is being drawn.
std::optional<std::size_t> live_stroke_points(const PdfViewerApp& app);
// The id of the last stroke stored.
std::optional<std::string> last_placed_stroke(const PdfViewerApp& app);
// The magic pen's settings: smoothing, shape snapping, and how long a hold lasts.
void set_magic_pen_ink(PdfViewerApp& app, bool smoothing, bool snapping, std::uint32_t hold_ms);

}  // namespace client::app::audio_takes_testing
