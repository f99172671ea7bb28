#pragma once
// Plays one decoded clip (a WAV take or an MP4/AAC audio note) on its own output stream, with
// play, pause, stop and seek. The user interface keeps at most one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/audio/clock.hpp"
#include "client/src/audio/device.hpp"
#include "shared/src/safety/lock_ext.hpp"

namespace client::audio {

class AudioPlayer {
 public:
  static base::Result<std::unique_ptr<AudioPlayer>> start_with(AudioBackend backend, std::vector<std::uint8_t> clip,
                                                               std::string clip_label);
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  void advance_synthetic();
  void toggle_play_pause();
  void play();
  void pause();
  void stop();
  void seek(float fraction);

  std::size_t position();
  bool finished();
  bool paused() const { return *paused_.lock_or_recover(); }
  std::size_t total() const { return total_; }
  std::uint32_t sample_rate() const { return sample_rate_; }
  const std::string& clip_label() const { return clip_label_; }

  // Cells shared with the output callback. Lock order: pending_seek, position, finished.
  struct Cells {
    shared::safety::Mutex<std::optional<float>> pending_seek;
    shared::safety::Mutex<std::size_t> position;
    shared::safety::Mutex<bool> finished;
  };

 private:
  AudioPlayer() = default;
  std::optional<shared::safety::Mutex<Instant>> synthetic_clock_;
  std::string clip_label_;
  std::shared_ptr<Cells> cells_ = std::make_shared<Cells>();
  // Read and written by the interface thread only (pausing pauses the stream), locked as the
  // other flags are.
  mutable shared::safety::Mutex<bool> paused_{false};
  std::size_t total_ = 0;
  std::unique_ptr<Stream> stream_;
  std::uint32_t sample_rate_ = kSyntheticRate;
};

}  // namespace client::audio
