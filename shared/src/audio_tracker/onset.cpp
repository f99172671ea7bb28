/*
 * Turns raw samples into observations of single notes and chords. `push` averages samples down to
 * a lower rate and calls `hop_step` about every 10 ms; that compares the level with recent hops,
 * opens a strike on a rise, reads the pitch with `Yin` and passes the strike to `finish_strike`,
 * which reports it or drops it as still ringing. A strike goes from pending to open to settled,
 * and its samples are collected from the onset hop on.
 */
#include "shared/src/audio_tracker/onset.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace shared::audio_tracker::pitch {

Yin::Yin(std::uint64_t tau_min, std::uint64_t tau_max, std::uint64_t window, float rate)
    : diff_(tau_max + 1, 0.0f), tau_min_(tau_min), tau_max_(tau_max), window_(window), rate_(rate) {}

YinReading Yin::read(std::span<const float> samples) {
  const std::uint64_t n = tau_max_, w = window_;
  if (samples.size() < n + w) return {};
  const float* x = samples.data() + (samples.size() - (n + w));
  float* d = diff_.data();
  d[0] = 1.0f;
  for (std::uint64_t tau = 1; tau <= n; ++tau) {
    float sum = 0;
    for (std::uint64_t j = 0; j < w; ++j) {
      const float v = x[j] - x[j + tau];
      sum += v * v;
    }
    d[tau] = sum;
  }
  // Cumulative mean normalisation, in place.
  float running = 0;
  for (std::uint64_t tau = 1; tau <= n; ++tau) {
    running += d[tau];
    // Each difference is divided by the mean of those up to it: 4, 2, 0 become 1, 0.667, 0. Pure
    // silence gives 1, hence no confidence.
    d[tau] = running > 0 ? d[tau] * static_cast<float>(tau) / running : 1.0f;
  }
  std::optional<std::uint64_t> found;
  // Takes the first deep enough lag, not the deepest, since multiples of the true period also dip
  // and would read as lower notes.
  for (std::uint64_t tau = tau_min_; tau < n; ++tau) {
    if (d[tau] < 0.15f) {
      found = tau;
      break;
    }
  }
  std::uint64_t tau;
  bool thresholded = false;
  if (found) {
    tau = *found;
    while (tau + 1 < n && d[tau + 1] < d[tau]) ++tau;
    thresholded = true;
  } else {
    // No lag was deep enough, so the best one gives a confidence but no frequency. That confidence
    // can exceed `kPitchConfidence`, so callers must check `frequency` too.
    tau = tau_min_;
    for (std::uint64_t t = tau_min_; t < n; ++t)
      if (d[t] < d[tau]) tau = t;
  }
  YinReading r;
  r.confidence = std::clamp(1.0f - d[tau], 0.0f, 1.0f);
  if (thresholded && tau > tau_min_ && tau < n - 1) {
    const float a = d[tau - 1], b = d[tau], c = d[tau + 1];
    const float den = a - 2 * b + c;
    // Vertex of the parabola through three points. For 0.10, 0.04, 0.06 the shift is 0.04 * 0.5 /
    // 0.08 = 0.25 of a lag towards the lower neighbour.
    const float shift = std::fabs(den) <= 1e-9f ? 0.0f : std::clamp((a - c) * 0.5f / den, -0.5f, 0.5f);
    r.frequency = rate_ / (static_cast<float>(tau) + shift);
  } else if (!thresholded) {
    r.confidence = std::min(r.confidence, 0.85f);
  }
  return r;
}

}  // namespace shared::audio_tracker::pitch

namespace shared::audio_tracker::onset {

namespace {

constexpr float kOnsetRatio = 1.35f;
constexpr float kLevelFloor = 0.002f;
constexpr float kEmptyAccentFloor = 0.0027f;
constexpr float kSilence = 0.004f;
constexpr double kOnsetGap = 0.045;
constexpr float kPitchConfidence = 0.7f;

// Whole-number division: 48000 gives 3 and a rate of 16000, 44100 gives 2 and 22050, and anything
// below 16000 stays at 1.
std::uint64_t decimation_of(std::uint32_t sample_rate) { return std::max<std::uint64_t>(1, sample_rate / 16000); }

pitch::Yin make_yin(std::uint32_t sample_rate, std::uint8_t low, std::uint8_t high) {
  const float rate = static_cast<float>(sample_rate) / static_cast<float>(decimation_of(sample_rate));
  const double f_low = 440.0 * std::pow(2.0, (static_cast<double>(low) - 1 - 69) / 12.0);
  const auto m = static_cast<std::uint64_t>(std::ceil(rate / f_low));
  const double f_high = std::min(440.0 * std::pow(2.0, (static_cast<double>(high) + 1 - 69) / 12.0), rate * 0.25);
  const auto tau_min = std::max<std::uint64_t>(2, static_cast<std::uint64_t>(std::floor(rate / f_high)));
  return pitch::Yin(tau_min, m + 2, m + 2, rate);
}

std::uint8_t round_note(float midi) {
  return static_cast<std::uint8_t>(std::clamp(std::round(midi), 0.0f, 255.0f));
}

bool pitch_class_in(int note, const Chord& c) {
  for (std::uint8_t n : c.used())
    if (n % 12 == note % 12) return true;
  return false;
}

}  // namespace

Frontend::Frontend(std::uint32_t sample_rate, std::uint8_t low_midi, std::uint8_t high_midi)
    : yin_(make_yin(sample_rate, low_midi, high_midi)), low_midi_(low_midi), high_midi_(high_midi) {
  decimation_ = decimation_of(sample_rate);
  rate = static_cast<float>(sample_rate) / static_cast<float>(decimation_);
  hop_ = static_cast<std::uint64_t>(std::round(rate * 0.01f));
  strike_max_ = static_cast<std::uint64_t>(rate * 0.15f);
  strike_min_ = static_cast<std::uint64_t>(rate * 0.06f);
  last_onset_ = -std::numeric_limits<double>::infinity();
  ring_.reserve(4 * (yin_.tau_max() + yin_.window()) + hop_);
  strike_samples_.reserve(strike_max_);
}

// Unfinished averages and hops carry over between calls, so how the stream is split into blocks
// does not change what is found. The returned reference is to `out_`, which the next call clears.
const std::vector<Observation>& Frontend::push(std::span<const float> samples) {
  std::vector<Observation>& out = out_;
  out.clear();
  unpitched_strikes.clear();
  for (float x : samples) {
    dec_sum_ += x;
    if (++dec_count_ < decimation_) continue;
    const float y = dec_sum_ / static_cast<float>(decimation_);
    dec_sum_ = 0;
    dec_count_ = 0;
    ring_.push_back(y);
    if (strike_samples_.size() < strike_max_) strike_samples_.push_back(y);
    hop_squares_ += y * y;
    ++hop_count_;
    ++clock;
    if (hop_count_ == hop_) {
      hop_step(out);
      hop_count_ = 0;
      hop_squares_ = 0;
    }
  }
  return out_;
}

void Frontend::hop_step(std::vector<Observation>& out) {
  const std::uint64_t need = yin_.tau_max() + yin_.window();
  if (ring_.size() > 2 * need) ring_.erase(ring_.begin(), ring_.end() - static_cast<std::ptrdiff_t>(need));

  // Both floors are taken before this hop's level is stored, or it would be compared with itself.
  // With a lowest recent level of 0.01 an onset needs more than 0.0135. The very first hop cannot
  // start a strike.
  const float onset_floor = recent_levels.empty()
                                ? std::numeric_limits<float>::infinity()
                                : kOnsetRatio * std::max(kLevelFloor, *std::min_element(recent_levels.begin(), recent_levels.end()));
  const float accent_floor = long_levels.empty()
                                 ? kEmptyAccentFloor
                                 : kOnsetRatio * std::max(kLevelFloor, *std::max_element(long_levels.begin(), long_levels.end()));
  const float rms = std::sqrt(hop_squares_ / static_cast<float>(hop_count_));
  recent_levels.push_back(rms);
  if (recent_levels.size() > 4) recent_levels.erase(recent_levels.begin());
  long_levels.push_back(rms);
  if (long_levels.size() > 20) long_levels.erase(long_levels.begin());

  if (rms < kSilence) {
    finish_strike(out, std::nullopt);
    last_pitch_.reset();
    pending_.reset();
    candidate_.reset();
    after_chord_ = false;
    return;
  }
  const double now = this->now();
  const bool onset = now - last_onset_ > kOnsetGap && rms > onset_floor;
  // Nothing starts while a strike is pending or unsettled. A settled chordal one must be topped by
  // an accent, a level above the loudest of the last 20 hops.
  bool may_start = false;
  if (!strike_) may_start = !pending_ && onset;
  else if (strike_->settled && !strike_->chordal) may_start = !pending_ && onset;
  else if (strike_->settled && strike_->chordal) may_start = !pending_ && onset && rms > accent_floor;
  if (may_start) {
    // Must come before `strike_samples_` is refilled below, because closing the old strike may
    // estimate its chord from them.
    finish_strike(out, std::nullopt);
    const double onset_time = now - static_cast<double>(hop_) / static_cast<double>(rate);
    pending_ = Pending{onset_time, 0};
    pending_accent_ = rms > accent_floor;
    last_onset_ = onset_time;
    candidate_.reset();
    const std::size_t keep = std::min<std::size_t>(hop_, ring_.size());
    strike_samples_.assign(ring_.end() - static_cast<std::ptrdiff_t>(keep), ring_.end());
  }

  const pitch::YinReading reading = yin_.read(ring_);
  bool pitched = false;
  float midi = 0;
  if (reading.frequency && reading.confidence >= kPitchConfidence) {
    midi = 12.0f * std::log2(*reading.frequency / 440.0f) + 69.0f;
    pitched = static_cast<float>(low_midi_) - 0.5f <= midi && midi <= static_cast<float>(high_midi_) + 0.5f;
  }

  if (pending_) {
    const std::uint64_t hops = pending_->hops + 1;
    if (hops < frames()) {
      pending_->hops = hops;
      return;
    }
    strike_ = Strike{pending_->time, pitched, midi, reading.confidence, pending_accent_, false, false};
    pending_.reset();
  } else if (!strike_) {
    // Catches a pitch change without a rise in level. It takes two readings within 0.4 semitones
    // of each other and at least 0.6 from the last pitch, and is off after a chord.
    if (pitched && !after_chord_) {
      if (last_pitch_ && std::fabs(*last_pitch_ - midi) < 0.6f) {
        candidate_.reset();
      } else if (candidate_ && std::fabs(candidate_->midi - midi) < 0.4f) {
        const std::uint64_t hops = candidate_->hops + 1;
        if (hops > 1 && candidate_->time - last_onset_ > kOnsetGap) {
          const Candidate c = *candidate_;
          candidate_.reset();
          last_pitch_ = c.midi;
          last_onset_ = c.time;
          out.push_back({c.time - 0.5 * static_cast<double>(need) / static_cast<double>(rate), midi,
                         reading.confidence, {}});
        } else {
          candidate_->hops = hops;
        }
      } else {
        candidate_ = Candidate{1, midi, now};
      }
    }
    return;
  }

  // An early look at the strike. If the estimate contradicts the single pitch, the chord is
  // reported at once; otherwise the strike stays open until `strike_max_`, so that the final
  // estimate has more samples.
  if (strike_ && !strike_->settled && strike_samples_.size() >= strike_min_) {
    const Chord c = estimate_strike();
    if (!strike_->pitched) {
      strike_->chordal = true;
      strike_->settled = true;
    } else {
      strike_->chordal = c.len != 1 || std::fabs(static_cast<float>(c.notes[0]) - strike_->midi) >= 0.5f;
      strike_->settled = true;
      if (strike_->chordal) {
        finish_strike(out, c);
        return;
      }
    }
  }
  if (strike_ && strike_samples_.size() >= strike_max_) finish_strike(out, std::nullopt);
}

Chord Frontend::estimate_strike() {
  return chord::estimate(rate, strike_samples_, low_midi_, high_midi_, &scratch_);
}

// Closes the open strike, if there is one. With too few samples the chord stays empty, and the
// strike counts as a single note if pitched, or else goes to `unpitched_strikes`.
void Frontend::finish_strike(std::vector<Observation>& out, std::optional<Chord> given) {
  if (!strike_) return;
  const Strike s = *strike_;
  strike_.reset();
  Chord c;
  if (given) c = *given;
  else if (strike_samples_.size() >= strike_min_) c = estimate_strike();
  bool reported = false;
  if (c.len < 2) {
    if (!s.pitched) {
      unpitched_strikes.push_back(s.time);
      return;
    }
    const std::uint8_t n = round_note(s.midi);
    // After a chord, an unaccented note whose pitch class the chord already had is taken as still
    // ringing and not reported.
    if (!(after_chord_ && !s.accented && pitch_class_in(n, previous_notes_))) {
      out.push_back({s.time, s.midi, s.confidence, {}});
      previous_notes_ = Chord::from_notes(std::span<const std::uint8_t>(&n, 1));
      after_chord_ = false;
      reported = true;
    }
  } else {
    float midi = static_cast<float>(c.notes[0]);
    if (s.pitched)
      for (std::uint8_t n : c.used())
        if (std::fabs(static_cast<float>(n) - s.midi) < 0.5f) {
          midi = s.midi;
          break;
        }
    const float confidence = s.pitched ? s.confidence : 0.0f;
    // The same test for chords: after C E G, an unaccented C E is dropped, while C F is reported
    // because F is new.
    bool all_sounding = after_chord_ && !s.accented;
    if (all_sounding)
      for (std::uint8_t n : c.used())
        if (!pitch_class_in(n, previous_notes_)) all_sounding = false;
    if (!all_sounding) {
      out.push_back({s.time, midi, confidence, c});
      previous_notes_ = c;
      after_chord_ = true;
      reported = true;
    }
  }
  if (reported) {
    if (s.pitched) last_pitch_ = s.midi;
    else last_pitch_.reset();
  }
}

}  // namespace shared::audio_tracker::onset
