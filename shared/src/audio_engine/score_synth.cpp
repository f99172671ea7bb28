/*
 * Renders score notes as decaying two-partial tones, added together into one float buffer. span_of
 * turns score fractions into seconds, add_note places a note on the sample grid, and tone_at gives
 * its value at a moment. Positions count from the start of the score, so adjacent windows continue
 * each other. The unnamed byte parameter of both render functions has no effect.
 */
#include "shared/src/audio_engine/score_synth.hpp"

#include <algorithm>
#include <cmath>

namespace shared::audio_engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kAttackSecs = 0.005;

struct Span {
  double start_secs;
  double held_secs;
  double freq;
};

// Note 69 is 440 Hz and each 12 steps double it, so 81 is 880 Hz.
double frequency(std::uint8_t midi) { return 440.0 * std::pow(2.0, (static_cast<double>(midi) - 69.0) / 12.0); }

// A whole note is four beats: 2 seconds at 120 bpm. A tempo of 0 counts as 1.
double whole_secs(std::uint16_t bpm) { return 240.0 / std::max<std::uint16_t>(bpm, 1); }

Span span_of(const ScoreNote& n, std::uint16_t bpm) {
  const double whole = whole_secs(bpm);
  const double onset = static_cast<double>(n.onset_num) / std::max<std::uint32_t>(n.onset_den, 1);
  const double dur = static_cast<double>(n.dur_num) / std::max<std::uint32_t>(n.dur_den, 1);
  return {onset * whole, dur * whole, frequency(n.midi)};
}

// The tone's value t seconds after its onset.
double tone_at(const Span& s, double t) {
  double env = 0;
  if (t < kAttackSecs)
    env = t / kAttackSecs;
  else if (t < s.held_secs)
    env = 1.0;
  else
    env = std::max(0.0, 1.0 - (t - s.held_secs) / kReleaseSecs);
  if (t < s.held_secs && t >= kAttackSecs) env *= 0.6 + 0.4 * std::exp(-(t - kAttackSecs) / 0.4);
  // The partials' weights sum to 1, so one note stays within 0.25; overlapping notes add up
  // without a limit.
  return 0.25 * env * (0.8 * std::sin(kTwoPi * s.freq * t) + 0.2 * std::sin(kTwoPi * 2 * s.freq * t));
}

void add_note(std::vector<float>& out, const Span& s, std::uint32_t rate, std::uint64_t start) {
  const auto first = static_cast<std::uint64_t>(std::ceil(s.start_secs * rate));
  const auto last = static_cast<std::uint64_t>(std::ceil((s.start_secs + s.held_secs + kReleaseSecs) * rate));
  const std::uint64_t from = std::max(first, start);
  // Clips the note to the window; a note wholly outside leaves from >= to, and nothing is written.
  const std::uint64_t to = std::min<std::uint64_t>(last, start + out.size());
  for (std::uint64_t i = from; i < to; ++i) {
    const double t = static_cast<double>(i) / rate - s.start_secs;
    out[i - start] += static_cast<float>(tone_at(s, t));
  }
}

}  // namespace

std::vector<float> render_window(std::span<const ScoreNote> notes, std::uint16_t bpm, std::uint8_t,
                                 std::uint32_t sample_rate, std::uint64_t start, std::uint64_t length) {
  const std::uint32_t rate = std::max<std::uint32_t>(sample_rate, 1);
  std::uint64_t end = 0;
  for (const ScoreNote& n : notes) {
    const Span s = span_of(n, bpm);
    end = std::max(end, static_cast<std::uint64_t>(std::ceil((s.start_secs + s.held_secs + kReleaseSecs) * rate)));
  }
  // With the last release ending at sample 1000, start 900 and length 200 give 100 samples; a
  // start at or past 1000 gives none.
  const std::uint64_t size = end > start ? std::min(length, end - start) : 0;
  std::vector<float> out(size, 0.0f);
  for (const ScoreNote& n : notes) add_note(out, span_of(n, bpm), rate, start);
  return out;
}

std::vector<float> render_single_note(std::uint8_t midi, std::uint8_t, std::uint32_t sample_rate, float secs) {
  if (!std::isfinite(secs) || secs <= 0) return {};
  const std::uint32_t rate = std::max<std::uint32_t>(sample_rate, 1);
  // The held time is capped at 1.5 seconds and rounded to whole milliseconds, with 1 as the
  // minimum; the release comes on top.
  const double held = std::max(std::round(std::min(static_cast<double>(secs), 1.5) * 1000.0), 1.0) / 1000.0;
  const Span s{0.0, held, frequency(midi)};
  std::vector<float> out(static_cast<std::size_t>(std::ceil((held + kReleaseSecs) * rate)), 0.0f);
  add_note(out, s, rate, 0);
  return out;
}

}  // namespace shared::audio_engine
