#pragma once
// Recorded sound on the board: the Audio tool's click starts the recorder, the recording window
// counts down to its limit and saves the take as an audio pin on the page (or discards it), a
// click on an audio pin plays it in the clip player with its small playback window. The Magic
// Pen's smart-ink settings and its hold repaint are handed to the ink tools here as well.
#include <cstdint>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/frame/frame_step.hpp"

namespace client::audio {
enum class AudioBackend : std::uint8_t;
}
namespace client::tools {
struct PageToolInput;
struct InkTarget;
struct PinTarget;
}  // namespace client::tools

namespace client::app {

struct AudioTakesState;

extern template struct StateFree<AudioTakesState>;

namespace audio_takes {

// The state, made and freed in this module's files (app/audio_step_state.hpp).
OwnedState<AudioTakesState> make_state();

// Whether the microphone records now.
bool recording(const PdfViewerApp& app);

// The audio mode of this run: the synthetic devices headless, the system's devices otherwise.
audio::AudioBackend backend_of(const PdfViewerApp& app);

// Hands the page tools of this frame what they need of this module: the recorder and player
// behind the audio pin blocks, and the Magic Pen's smart-ink settings from the settings. With
// the Audio tool, a pointer over an audio pin is over the tool's own kind: the click plays the
// pin and places no new one.
void arm_page_tools(PdfViewerApp& app, tools::PageToolInput& in, tools::InkTarget& ink, tools::PinTarget& pins);

// Starts the recorder for a new audio note (nothing when it already records); the error says why
// it could not start.
base::Result<void> start_recording(PdfViewerApp& app);

// Starts the clip player on a recording (a WAV take or an audio note), shown under `label`; the
// new clip replaces the one playing. The error says why it could not start.
base::Result<void> play_clip(PdfViewerApp& app, std::vector<std::uint8_t> clip, std::string label);

// Stops the recorder and stores what it recorded as an audio pin (the WAV bytes) at the
// pending placement; true when the collaborative document changed. Nothing is stored when the
// recorder or the placement is missing or the recording cannot be encoded (the user is told).
bool commit_active_audio(PdfViewerApp& app);

// Frame step: the notices of the pin tools, the hold repaint, the recording window with its
// time limit and endings, and the playback window.
void audio_windows(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace audio_takes
}  // namespace client::app
