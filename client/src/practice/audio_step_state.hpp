#pragma once
// What recorded sound on the board keeps between frames: the recorder while the microphone
// records, the clip player, the devices the page tools call, the ink tools' repaint, and the audio
// status line.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "client/src/audio/clip_player.hpp"
#include "client/src/audio/recorder.hpp"
#include "client/src/modal_router/audio_inspector.hpp"
#include "client/src/tools/pins.hpp"

namespace client::practice::audio_takes {

struct AudioTakesState {
  // Present while the microphone records.
  std::unique_ptr<audio::AudioRecorder> recorder;
  // The audio pin a take is being recorded for (the inspector starts those); absent while a new
  // audio note is recorded.
  std::optional<std::string> take_pin;
  // Present while a clip is loaded for playback, with what it is when the inspector loaded it.
  std::unique_ptr<audio::AudioPlayer> player;
  std::optional<modal_router::EchoTrack> playing_track;
  // The audio pin inspector, while open.
  std::optional<modal_router::AudioInspector> inspector;
  // A pin was tapped this frame: the inspector opens on it.
  bool pin_tapped = false;
  // What the page tools call to start the recorder and to play a pin.
  std::unique_ptr<tools::AudioDevices> devices;
  // The earliest repaint the ink tools asked for this frame, in seconds.
  std::optional<double> ink_repaint_after;
  // What the last save stored, for the notice and for tests: the new pin's id.
  std::optional<std::string> last_saved_pin;
  // The audio status line: the last word on a sound that could not start, with when it was said.
  struct StatusLine {
    std::string text;
    std::chrono::system_clock::time_point at;
  };
  std::optional<StatusLine> status;
  // Which windows were up when they last drew.
  struct Shown {
    bool recording = false;
    bool inspector = false;
    bool player = false;
    bool operator==(const Shown&) const = default;
  };
  Shown shown;
};

}  // namespace client::practice::audio_takes
