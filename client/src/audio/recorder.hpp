#pragma once
// Records mono sound from the default input device for audio notes and voice takes; stopping
// gives a 16 kHz mono 16-bit WAV file. Synthetic mode records a steady 440 Hz test tone.
#include <atomic>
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

// The longest take, in seconds. The buffer is reserved for it when recording starts, so the
// input callback never allocates; at the bound the take stops growing and says so.
inline constexpr std::uint32_t kMaxTakeSecs = 20 * 60;
// "The recording reached its 20-minute limit and stopped; what was recorded is kept."
std::string take_limit_text(std::size_t limit_samples, std::uint32_t sample_rate);

class AudioRecorder {
 public:
  // What the input callback shares with the interface: the samples under their lock, and beside
  // them the take's bound (set before any stream exists, read under the samples' lock) and whether
  // the bound was reached.
  struct Take {
    shared::safety::Mutex<std::vector<float>> samples;
    std::size_t limit = 0;
    std::atomic<bool> full{false};
  };

  static base::Result<std::unique_ptr<AudioRecorder>> start_with(AudioBackend backend);
  AudioRecorder(const AudioRecorder&) = delete;
  AudioRecorder& operator=(const AudioRecorder&) = delete;

  bool has_signal();
  std::vector<float> get_waveline(std::size_t count);
  void pump_synthetic();
  // Consumes the recording: the WAV bytes of everything recorded.
  static base::Result<std::vector<std::uint8_t>> stop(std::unique_ptr<AudioRecorder> recorder);

  // The recorder records something: it has a stream or makes the test tone.
  bool live() const { return stream_ != nullptr || synthetic_since_.has_value(); }
  // The text to show once the take has reached its bound (the window then stops the take).
  std::optional<std::string> limit_message();
  const std::optional<std::string>& device_name() const { return device_name_; }
  Instant started_at() const { return started_at_; }
  std::uint32_t sample_rate() const { return sample_rate_; }
  std::size_t sample_count() { return take_->samples.lock_or_recover()->size(); }

  // Appends what an input buffer brought, up to the bound; never allocates.
  static void append(Take& take, std::vector<float>& samples, std::span<const float> mono);

 private:
  AudioRecorder() = default;
  void reserve_for(std::uint32_t rate);

  std::optional<std::string> device_name_;
  Instant started_at_{};
  std::optional<Instant> synthetic_since_;
  std::shared_ptr<Take> take_ = std::make_shared<Take>();
  std::unique_ptr<Stream> stream_;
  std::uint32_t sample_rate_ = 44100;
};

// The level line of the recording window (count values in 0..1) for the last half second of
// `samples`; exposed for tests. `idle_phase` drives the idle wave shown before anything is heard.
std::vector<float> waveline_of(const std::vector<float>& samples, std::uint32_t sample_rate, std::size_t count,
                               double idle_phase);
// Whether the last second of `samples` carries sound.
bool signal_in(const std::vector<float>& samples, std::uint32_t sample_rate);

}  // namespace client::audio
