#pragma once
// Plays a passage of the score. A background thread renders the sound ahead of the playhead in
// windows (half a second first, so sound starts at once, then 8 seconds at a time) into a shared
// cursor from which the output callback plays. The held sound is bounded: the thread renders no
// further than kAheadSecs past the playhead and lets go of sound more than kBehindSecs behind it.
#include <cstdint>
#include <memory>
#include <thread>
#include <optional>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/audio/clock.hpp"
#include "client/src/audio/device.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/safety/lock_ext.hpp"

namespace client::audio {

using shared::score_audio::ScoreNote;

inline constexpr double kAheadSecs = 24.0;
inline constexpr double kBehindSecs = 10.0;

// A new tempo for the sound from the playhead on: the render thread takes it up, renders from
// `at` (the playhead's place at the new tempo, in frames) and goes on from there, so the sound
// never stops for it.
struct Retime {
  std::uint16_t bpm = 60;
  float end_secs = 0;
  std::uint64_t at = 0;
  std::uint64_t asked_at = 0;  // the playhead when it was asked, to carry on by what played since
  bool operator==(const Retime&) const = default;
};

// Sample indices count mono frames from the passage's time 0.
struct PcmCursor {
  std::optional<std::uint64_t> pending_seek;
  std::optional<Retime> retime;
  std::optional<std::vector<float>> samples;
  std::uint64_t base = 0;
  std::uint64_t position = 0;
  bool finished = false;
  bool paused = false;
  bool muted = false;

  std::uint64_t held_end() const { return base + (samples ? samples->size() : 0); }
};

// Where the sound is, in frames: a new tempo the render thread has not taken up yet already
// counts from its place, and goes on by what played since it was asked.
std::uint64_t playhead(const PcmCursor& c);

// The first window of the sound at the tempo `taken` asked for, rendered from frame `t`, goes
// in: the playhead goes on inside it by what played since the ask. A newer tempo asked while it
// rendered was asked at a place in the sound before; that place moves with the playhead into the
// new sound, so the newer tempo too goes on from where the listener is.
void take_retime(PcmCursor& c, const Retime& taken, const std::vector<float>& first, std::uint64_t t);

// The passage's first sound, rendered from frame `t`, goes in: the playhead starts at a place
// sought before it (or at `t`). Nothing has played yet, so a new tempo asked before the sound
// existed goes on from that place and counts nothing as played since.
void take_first_window(PcmCursor& c, std::vector<float> first, std::uint64_t t);

class ScorePlayer {
 public:
  using Cursor = shared::safety::Mutex<PcmCursor>;

  static base::Result<std::unique_ptr<ScorePlayer>> start_at(std::uint8_t mode, std::vector<ScoreNote> notes,
                                                             std::uint16_t bpm, std::uint8_t instrument, float end_secs,
                                                             float start_secs);
  // The same over notes the caller keeps too: the player and its render thread share them
  // instead of copying them.
  using SharedNotes = std::shared_ptr<const std::vector<ScoreNote>>;
  static base::Result<std::unique_ptr<ScorePlayer>> start_shared_at(std::uint8_t mode, SharedNotes notes,
                                                                    std::uint16_t bpm, std::uint8_t instrument,
                                                                    float end_secs, float start_secs);
  static base::Result<std::unique_ptr<ScorePlayer>> play_single_note(std::uint8_t mode, std::uint8_t midi,
                                                                     std::uint8_t instrument, float secs);
  ScorePlayer(const ScorePlayer&) = delete;
  ScorePlayer& operator=(const ScorePlayer&) = delete;
  // Lets go of the cursor, which tells the render thread to stop, and joins it.
  ~ScorePlayer();

  bool is_paused();
  float elapsed_secs();
  bool is_finished();
  void seek_secs(float secs);
  // Plays on at another tempo: from `at_secs` (the playhead's second at the new tempo) with the
  // passage ending at `end_secs`, keeping the stream, the pause and the mute as they are.
  void retime(std::uint16_t bpm, float end_secs, float at_secs);
  void pause();
  void resume();
  void set_muted(bool muted);
  void advance_synthetic();

  std::uint32_t sample_rate() const { return sample_rate_; }
  std::uint16_t bpm() const { return bpm_; }
  std::uint8_t instrument() const { return instrument_; }
  // A copy of the cursor's state (for the tests).
  PcmCursor snapshot();

  // One output buffer from the cursor (the device callback's body).
  static void fill(Cursor& cursor, float* out, std::size_t frames, std::uint16_t channels);

 private:
  ScorePlayer() = default;
  enum class Body { Windows, SingleNote };
  static base::Result<std::unique_ptr<ScorePlayer>> start_rendering(std::uint8_t mode, SharedNotes notes,
                                                                    std::uint16_t bpm, std::uint8_t instrument,
                                                                    Body body, float a, float b, std::uint8_t midi);

  std::optional<shared::safety::Mutex<Instant>> synthetic_clock_;
  SharedNotes notes_;
  std::shared_ptr<Cursor> cursor_ = std::make_shared<Cursor>();
  std::uint32_t sample_rate_ = kSyntheticRate;
  std::uint16_t bpm_ = 60;
  std::uint8_t instrument_ = 0;
  // Ends once it holds the last reference to the cursor. A player dropped while it renders lets it
  // finish that window on its own (it holds copies of all it reads) rather than waiting for it:
  // a new passage replacing a playing one never stalls the frame for a window of 8 s.
  std::thread render_;
  std::unique_ptr<Stream> stream_;  // last member: dropped first, so the callback lets go of the cursor
};

}  // namespace client::audio
