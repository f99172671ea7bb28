/*
 * Turns a metronome configuration, a loop phase from 0 to 1 and a few counters into clicks,
 * tempos, glow and head-tilt readings, keeping no state between calls. The timeline and the glow
 * both start from a sanitized copy and size the loop as the bars of the pulse cycle times the
 * beats per bar, so one phase means the same beat in both. Silent bars and dropped beats come from
 * the pulse rules; a loop phase is clamped before it is turned into a bar or beat.
 */
#include "shared/src/metronome/metronome.hpp"

#include <algorithm>
#include <cmath>

#include "shared/src/metronome_pulse/pulse_rules.hpp"

namespace shared::metronome {

using ruler_audio::AudioClickEvent;
using ruler_audio::AudioTimeline;
using ruler_audio::clamp_bpm;
using ruler_audio::ClickPitch;
namespace mp = metronome_pulse;

// Leaves ramp.every as it is: a count of 0 passes through here and is read as 1 by every_count.
MetronomeConfig MetronomeConfig::sanitized() const {
  MetronomeConfig c = *this;
  c.bpm = clamp_bpm(c.bpm);
  c.beats = std::clamp<std::uint8_t>(c.beats, 1, 12);
  c.step = clamp_step(c.step);
  c.ramp.stop_bpm = clamp_bpm(c.ramp.stop_bpm);
  c.pulse = mp::clamp_pulse(c.pulse);
  return c;
}

HeadParams head_params(HeadSensitivity s) {
  switch (s) {
    case HeadSensitivity::Low: return {18, 8, 400, 1200};
    case HeadSensitivity::High: return {8, 4, 150, 800};
    // Medium leaves the switch, so a value outside the enum also gets the medium numbers.
    case HeadSensitivity::Medium: break;
  }
  return {12, 6, 250, 1000};
}

std::uint16_t clamp_step(std::uint16_t step) { return std::clamp<std::uint16_t>(step, 1, 20); }

std::uint16_t head_step(std::uint16_t bpm, std::uint16_t step, bool slower) {
  // Plain int keeps the subtraction signed; the result is clamped again, so a tempo of 42 slowed
  // by 5 gives 37 and ends at 40.
  const int b = clamp_bpm(bpm), s = clamp_step(step);
  return static_cast<std::uint16_t>(std::clamp(slower ? b - s : b + s, 40, 240));
}

namespace {

// Needs b of at least 1, since b - 1 would wrap at 0. Phase 1.0 falls in the last bar rather than
// one past it.
std::uint32_t bar_at(std::uint32_t b, double phase) {
  const double x = std::floor(std::clamp(phase, 0.0, 1.0) * b);
  return std::min<std::uint32_t>(b - 1, static_cast<std::uint32_t>(x));
}

ClickPitch accent_pitch(MetronomeSound s) {
  return s == MetronomeSound::HighLow ? ClickPitch::HighTone : ClickPitch::WoodAccent;
}
ClickPitch other_pitch(MetronomeSound s) {
  return s == MetronomeSound::HighLow ? ClickPitch::LowTone : ClickPitch::WoodTone;
}

std::uint16_t every_count(const RampEvery& e) {
  return std::visit([](const auto& v) { return std::max<std::uint16_t>(v.n, 1); }, e);
}

}  // namespace

std::uint32_t bars_passed(std::uint32_t bars, double from_phase, double to_phase) {
  const std::uint32_t b = std::max<std::uint32_t>(bars, 1);
  const std::uint32_t from = bar_at(b, from_phase), to = bar_at(b, to_phase);
  const std::uint32_t r = (b + to - from) % b;
  // Equal bars with the phase gone backwards means the loop wrapped through a whole cycle.
  return r == 0 && to_phase + 0.5 < from_phase ? b : r;
}

// Works from the base tempo and the totals so far, not from the previous result, so repeated calls
// don't add up. Base 80, step 5, every 4 bars: after 9 bars two steps are complete and the tempo
// is 90.
std::uint16_t ramp_bpm_at(std::uint16_t base_bpm, std::uint16_t step, const TempoRamp& ramp, std::uint32_t bars,
                          std::uint64_t elapsed_ms) {
  const std::uint16_t tempo = clamp_bpm(base_bpm);
  if (!ramp.enabled) return tempo;
  const std::uint64_t n = every_count(ramp.every);
  const std::uint64_t steps =
      std::holds_alternative<ramp_every::Seconds>(ramp.every) ? elapsed_ms / (n * 1000) : bars / n;
  const std::uint64_t delta = std::min<std::uint64_t>(steps * clamp_step(step), 65535);
  const std::uint16_t stop = clamp_bpm(ramp.stop_bpm);
  // A stop tempo that does not lie beyond the base in the ramp's direction leaves the tempo
  // unchanged.
  if (ramp.direction == RampDirection::Up) {
    if (std::max<std::uint16_t>(base_bpm, 40) < stop)
      return static_cast<std::uint16_t>(std::min<std::uint64_t>(tempo + delta, stop));
    return tempo;
  }
  if (std::max<std::uint16_t>(ramp.stop_bpm, 40) < tempo) {
    // Unsigned subtraction would wrap once the drop exceeds the tempo, so it stops at 0 and the
    // stop tempo then takes over.
    const std::uint64_t down = delta >= tempo ? 0 : tempo - delta;
    return static_cast<std::uint16_t>(std::max<std::uint64_t>(down, stop));
  }
  return tempo;
}

// A colour in the settings wins over the theme; a key not listed here gets the last colour.
Rgb glow_color_for(const MetronomeConfig& config, std::string_view theme_key) {
  if (config.glow_color) return *config.glow_color;
  if (theme_key == "dark_rosewood") return {0xF9, 0x73, 0x16};
  if (theme_key == "ivory_white") return {0x40, 0x40, 0x40};
  if (theme_key == "nocturn") return {0x25, 0x63, 0xEB};
  return {0xDA, 0xA5, 0x20};
}

std::uint32_t bar_in_cycle_at(const MetronomeConfig& config, double phase) {
  return bar_at(mp::cycle_bars(config.sanitized().pulse), phase);
}

AudioTimeline metronome_timeline(const MetronomeConfig& raw) {
  const MetronomeConfig c = raw.sanitized();
  const std::uint32_t beats = c.beats;
  const std::uint32_t total = mp::cycle_bars(c.pulse) * beats;
  const bool offbeats = std::holds_alternative<mp::anchor::OffbeatsOnly>(c.pulse.sparse_anchor);
  // Off-beat clicks sit halfway between beats, so the cycle is divided twice as finely and they
  // take the odd positions.
  const std::uint32_t den = offbeats ? 2 * total : total;
  AudioTimeline tl;
  for (std::uint32_t i = 0; i < total; ++i) {
    const std::uint32_t bar = i / beats, in_bar = i % beats;
    if (!mp::bar_is_audible(bar, c.pulse) || !mp::anchor_keeps(c.pulse.sparse_anchor, bar, in_bar, beats)) continue;
    const std::uint32_t t = offbeats ? 2 * i + 1 : i;
    // Multiplying in 64 bits before the one division keeps rounding from building up along the
    // cycle. Four beats at 80 bpm put beat 1 at 750 ms; with off-beats the first click is at 375
    // ms.
    const std::uint64_t ms = std::uint64_t{total} * 60000 * t / (std::uint64_t{den} * c.bpm);
    const bool accent = in_bar == 0 && c.accent && !offbeats;
    tl.events.push_back(
        {static_cast<std::uint32_t>(ms), t, den, accent ? accent_pitch(c.sound) : other_pitch(c.sound)});
  }
  // The length counts silent beats too, so gaps last their full time before the loop repeats.
  tl.cycle_ms = ruler_audio::cycle_ms_of(total, c.bpm);
  tl.beats = total;
  return tl;
}

std::optional<MetronomeGlow> pulse_glow_at_phase(const MetronomeConfig& raw, double phase) {
  const MetronomeConfig c = raw.sanitized();
  const std::uint32_t beats = c.beats;
  const std::uint32_t total = mp::cycle_bars(c.pulse) * beats;
  const bool mute = c.pulse.mute_glow_in_silence;
  // The glow moves to the off-beats only when it is muted with the silence; otherwise it stays on
  // the beats and also lights those without a click.
  const bool shifted = mute && std::holds_alternative<mp::anchor::OffbeatsOnly>(c.pulse.sparse_anchor);
  double pos = std::clamp(phase, 0.0, 1.0) * total - (shifted ? 0.5 : 0.0);
  pos = std::fmod(pos, static_cast<double>(total));
  // The half-beat shift makes phase 0 negative: with 4 beats -0.5 becomes 3.5, the middle of the
  // last beat's span.
  if (pos < 0) pos += total;
  const std::uint32_t beat = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::floor(pos)), total - 1);
  const std::uint32_t bar = beat / beats, in_bar = beat % beats;
  if (mute && (!mp::bar_is_audible(bar, c.pulse) || !mp::anchor_keeps(c.pulse.sparse_anchor, bar, in_bar, beats)))
    return std::nullopt;
  // Time since the beat in whole milliseconds. The glow fades linearly over 180 ms, so 90 ms into
  // a downbeat the strength is 0.75 * 0.5 = 0.375.
  const double ms = std::trunc((pos - beat) * 60000.0 / c.bpm);
  if (ms > 179) return std::nullopt;
  const float fade = static_cast<float>(1.0 - ms / 180.0);
  MetronomeGlow g;
  if (!shifted && in_bar == 0) {
    g.strength = 0.75f * fade;
    g.left = g.right = g.top = g.bottom = true;
  } else {
    g.strength = 0.45f * fade;
    g.left = in_bar % 2 == 0;
    g.right = !g.left;
  }
  return g;
}

}  // namespace shared::metronome

namespace shared::head_tempo {

// A NaN or infinite angle reads as level. The zone compares unscaled degrees, so clamping at 30
// does not affect it: 15 degrees against a tilt of 12 gives angle 0.5, tilt 0.4 and zone 0.
HeadMeter head_meter(const metronome::HeadParams& params, float angle_deg) {
  const float a = std::isfinite(angle_deg) ? angle_deg : 0.0f;
  auto scale = [](float d) { return std::clamp(d / 30.0f, -1.0f, 1.0f); };
  const std::uint8_t zone = a >= params.tilt_deg ? 0 : a <= -params.tilt_deg ? 1 : 2;
  return {scale(a), scale(params.tilt_deg), scale(params.rest_deg), zone};
}

}  // namespace shared::head_tempo
