#pragma once
// Plays a click timeline as an endless loop on its own output stream (the metric ruler's click
// track and the metronome). The user interface re-times the loop without a break in the beat and
// reads its phase for drawing.
#include <cstdint>
#include <memory>
#include <optional>

#include "base/src/result.hpp"
#include "client/src/audio/clock.hpp"
#include "client/src/audio/device.hpp"
#include "shared/src/ruler_audio/click_sequencer.hpp"
#include "shared/src/safety/lock_ext.hpp"

namespace client::audio {

class RulerPlayer {
 public:
  using Sequencer = shared::safety::Mutex<shared::ruler_audio::ClickSequencer>;

  static base::Result<std::unique_ptr<RulerPlayer>> start_with(AudioBackend backend,
                                                               shared::ruler_audio::AudioTimeline timeline,
                                                               std::uint16_t bpm);
  RulerPlayer(const RulerPlayer&) = delete;
  RulerPlayer& operator=(const RulerPlayer&) = delete;

  void set_timeline(shared::ruler_audio::AudioTimeline timeline, std::uint16_t bpm);
  float phase();
  shared::ruler_audio::AudioTimeline timeline();
  std::uint16_t bpm();
  void advance_synthetic();
  bool is_synthetic() const { return synthetic_clock_.has_value(); }
  std::int64_t clock();

  // Fills one output buffer from the sequencer: one lock per buffer, every channel the same.
  static void fill(Sequencer& seq, float* out, std::size_t frames, std::uint16_t channels);

 private:
  RulerPlayer() = default;
  std::optional<shared::safety::Mutex<Instant>> synthetic_clock_;
  std::shared_ptr<Sequencer> sequencer_;
  std::unique_ptr<Stream> stream_;
};

}  // namespace client::audio
