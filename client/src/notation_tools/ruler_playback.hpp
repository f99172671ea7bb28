#pragma once
// The metric ruler's click track: the timeline of the target ruler (its custom rhythm, else its
// beat grid, else the armed settings), the toggle that makes the metronome give way, the per-frame
// sync that keeps edits audible and stops the clicks when the ruler is left. The metronome gives
// way before the click track starts; when the click track cannot start, the warning is shown and
// the metronome stays off.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/src/audio/metronome_driver.hpp"
#include "client/src/audio/ruler_player.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"

namespace client::notation_tools {

struct RulerPlayback {
  std::unique_ptr<audio::RulerPlayer> player;
  std::optional<std::string> playing_ruler;

  bool running() const { return player != nullptr; }
  // Drops the click track (the metronome's start calls this too).
  void stop() {
    player.reset();
    playing_ruler.reset();
  }
};

struct PlaybackContext {
  RulerContext& rulers;
  audio::AudioBackend backend = audio::AudioBackend::Device;  // the audio output mode
  audio::MetronomeDriver* metronome = nullptr;                // none: nothing gives way
  std::function<void(const std::string&)> toast;
  std::function<void(std::uint32_t)> request_frame_within_ms;
  // The application's timeline of the click track, where it binds it; unset: this module's
  // metric_ruler_playback_timeline of the rulers.
  std::function<shared::ruler_audio::AudioTimeline()> timeline;
};

shared::ruler_audio::AudioTimeline metric_ruler_playback_timeline(const RulerContext& c);
// Starts or stops the click track; returns whether it runs afterwards.
bool toggle_metric_ruler_playback(RulerPlayback& p, PlaybackContext& c);
void sync_metric_ruler_playback(RulerPlayback& p, PlaybackContext& c);
// Each frame: keeps the clicks in step while the ruler tool is armed or a ruler selected (and a
// document with pages is open); otherwise stops them.
void metric_ruler_audio_frame(RulerPlayback& p, PlaybackContext& c, bool document_open, bool ruler_tool_armed);

}  // namespace client::notation_tools
