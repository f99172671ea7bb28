#pragma once
// The recording window (a new audio note or a take, with its 30-second limit) and the small
// playback window, as decisions over plain values plus the frame step that draws them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/src/theme/frames.hpp"

namespace client::theme {
struct ChipStyle;
}  // namespace client::theme

namespace client::modal_router {

// The quiet skin of the audio windows' secondary buttons ("Close", "Cancel and stop").
theme::ChipStyle secondary_skin();

inline constexpr double kRecordingLimit = 30.0;
inline constexpr double kRecordingWarning = 25.0;
inline constexpr double kNoSignalAfter = 2.0;
inline constexpr std::size_t kWaveValues = 120;

// What the recording window reads of the recorder this frame.
struct RecordingView {
  // The modal windows' separator line, the application's.
  theme::ModalRule modal_rule;
  bool has_stream = false;
  std::optional<std::string> device_name;
  double elapsed = 0;  // seconds since the recorder started
  bool has_signal = true;
  std::vector<float> waveline;  // 0..1
};

enum class RecordingEnd { None, Save, Discard };

// The limit: a running stream is saved in the first frame at or past 30 seconds.
bool recording_reached_limit(const RecordingView& v);
// The countdown and the waveform turn to the error colour from 25 seconds on.
bool recording_warning(double elapsed);
bool show_no_signal(const RecordingView& v);

// The recording being made and where it goes.
struct RecordingTarget {
  std::optional<std::string> take_pin;  // a take of this audio pin; absent for a new audio note
  bool pending_note = false;            // a placement waits for the new note
};

// The operations an ending calls. Each commit takes the recorder and reports whether the
// collaborative document changed; `finish_magic_pen` reports whether it handed the tool back.
struct RecordingPorts {
  std::function<bool()> commit_take;
  std::function<bool()> commit_audio;
  std::function<void()> drop_recorder;
  std::function<bool()> finish_magic_pen;
  std::function<void()> select_mover;
};
// Carries out an ending; ORs a commit's result into `document_changed`.
void end_recording(RecordingEnd end, RecordingTarget& target, const RecordingPorts& ports, bool& document_changed);

// Playback values: the slider's fraction (full for an empty clip) and "m:ss" times.
float playback_progress(std::size_t position, std::size_t total);
std::string clip_time(std::size_t samples, std::uint32_t sample_rate);

// Draws the recording window while a recorder is present and returns how it ended this frame
// (the time limit, Escape, the close icon, the buttons).
RecordingEnd render_recording_window(const RecordingView& v, bool is_take);

struct PlaybackView {
  std::string author;
  std::size_t position = 0, total = 0;
  std::uint32_t sample_rate = 48000;
  bool paused = false, finished = false;
};
struct PlaybackInput {
  std::optional<float> seek;
  bool toggle = false, stop = false, close = false;
};
PlaybackInput render_playback_window(const PlaybackView& v);

}  // namespace client::modal_router
