/*
 * Builds the click timelines and the click sounds that the sequencer plays. A ruler configuration,
 * with or without a custom rhythm, becomes events placed at exact fractions of a cycle, each with
 * a pitch that tells which rail it came from. apply_rail_mix can then filter a finished timeline
 * by those pitches. The millisecond times are rounded down, while sample_offset works from the
 * fractions, so playback doesn't inherit that rounding.
 */
#include "shared/src/ruler_audio/ruler_audio.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace shared::ruler_audio {

std::uint16_t clamp_bpm(std::uint16_t bpm) { return std::clamp<std::uint16_t>(bpm, 40, 240); }

// A direction of 0 steps up. The value is brought into range before the step: 30 goes up to 45,
// 238 up to 240 and 42 down to 40.
std::uint16_t step_bpm(std::uint16_t bpm, std::int8_t direction) {
  if (direction >= 0)
    return static_cast<std::uint16_t>(std::min<std::uint16_t>(std::max<std::uint16_t>(bpm, 40), 235) + 5);
  int slower = std::min<std::uint16_t>(std::max<std::uint16_t>(bpm, 40), 240) - 5;
  return static_cast<std::uint16_t>(std::max(slower, 40));
}

namespace {

struct Tone {
  double freq;
  double amp;
};

Tone tone_of(ClickPitch p) {
  switch (p) {
    case ClickPitch::HighTone: return {880.0, 0.7};
    case ClickPitch::LowTone: return {440.0, 0.7};
    case ClickPitch::BothTone: return {1200.0, 0.9};
    case ClickPitch::WoodTone: return {660.0, 0.6};
    case ClickPitch::WoodAccent: return {1200.0, 0.9};
  }
  return {660.0, 0.6};
}

}  // namespace

// The click lasts a 25th of a second, 1920 samples at 48000 Hz. It rises linearly for 1 ms (48
// samples), then decays by a factor of e every 6 ms. The partials' weights add up to 1, so no
// sample exceeds the tone's amplitude. A rate below 25 gives an empty sound.
std::vector<float> generate_click_pcm(ClickPitch pitch, std::uint32_t sample_rate) {
  const double sr = std::max<double>(sample_rate, 1.0);
  const double attack = std::max(sr / 1000.0, 1.0);
  const std::uint32_t length = sample_rate / 25;
  const Tone tone = tone_of(pitch);
  const double two_pi = 2.0 * std::numbers::pi;
  std::vector<float> out(length);
  for (std::uint32_t n = 0; n < length; ++n) {
    const double t = n / sr;
    const double env = n < attack ? n / attack : std::exp(-(t - attack / sr) / 0.006);
    // The second partial at 2.76 times the frequency gives the wooden colour.
    const double s =
        env * tone.amp * (0.75 * std::sin(two_pi * tone.freq * t) + 0.25 * std::sin(two_pi * 2.76 * tone.freq * t));
    out[n] = static_cast<float>(s);
  }
  return out;
}

// Both ends are included. For 3 over 2 the ticks are 0 (both), 1/3 (top), 1/2 (bottom), 2/3 (top)
// and 1 (both).
std::vector<RailTick> polyrhythm_ticks(std::uint32_t top, std::uint32_t bottom) {
  top = std::max<std::uint32_t>(top, 1);
  bottom = std::max<std::uint32_t>(bottom, 1);
  std::vector<RailTick> out;
  std::uint32_t i = 0, j = 0;
  // Walk both grids in order of their fractions, compared by cross products.
  while (i <= top || j <= bottom) {
    if (i > top) {
      out.push_back({j, bottom, true, RailKind::Bottom});
      ++j;
      continue;
    }
    if (j > bottom) {
      out.push_back({i, top, true, RailKind::Top});
      ++i;
      continue;
    }
    // Widened to 64 bits before multiplying, so large counts can't wrap and spoil the order.
    const std::uint64_t a = std::uint64_t{i} * bottom, b = std::uint64_t{j} * top;
    if (a == b) {
      out.push_back({i, top, true, RailKind::Both});
      ++i;
      ++j;
    } else if (a < b) {
      out.push_back({i, top, true, RailKind::Top});
      ++i;
    } else {
      out.push_back({j, bottom, true, RailKind::Bottom});
      ++j;
    }
  }
  return out;
}

std::vector<AudioClickEvent> rail_events(const std::vector<RailTick>& ticks, std::uint32_t beats, std::uint16_t bpm) {
  std::vector<AudioClickEvent> out;
  for (const RailTick& t : ticks) {
    // The tick at the end of the cycle is the start of the next one, and keeping it would sound
    // that click twice.
    if (t.num >= t.den || !t.has_kind) continue;
    // The caller passes a tempo already clamped, so the divisor isn't zero. With 2 beats at 120
    // bpm, a tick at 1/3 falls on 120000 / 360 = 333 ms.
    const std::uint64_t ms = std::uint64_t{beats} * 60000 * t.num / (std::uint64_t{t.den} * bpm);
    const ClickPitch p = t.kind == RailKind::Top      ? ClickPitch::HighTone
                         : t.kind == RailKind::Bottom ? ClickPitch::LowTone
                                                      : ClickPitch::BothTone;
    out.push_back({static_cast<std::uint32_t>(ms), t.num, t.den, p});
  }
  return out;
}

// Rounds down: 3 beats at 70 bpm give 180000 / 70 = 2571 ms.
std::uint32_t cycle_ms_of(std::uint32_t beats, std::uint16_t bpm) {
  return static_cast<std::uint32_t>(std::uint64_t{beats} * 60000 / std::max<std::uint16_t>(bpm, 1));
}

AudioTimeline calculate_audio_timeline(const metric_ruler::MetricRulerConfig& raw, std::uint16_t bpm) {
  const metric_ruler::MetricRulerConfig config = raw.sanitized();
  bpm = clamp_bpm(bpm);
  AudioTimeline tl;
  if (config.polyrhythm) {
    const std::uint32_t top = std::max<std::uint8_t>(config.polyrhythm->top, 1);
    // The bottom number sets the beats, and so the cycle's length; the top number only divides
    // that same span.
    tl.beats = std::max<std::uint8_t>(config.polyrhythm->bottom, 1);
    tl.events = rail_events(polyrhythm_ticks(top, tl.beats), tl.beats, bpm);
  } else {
    tl.beats = std::max<std::uint8_t>(config.num_beats, 1);
    for (std::uint32_t i = 0; i < tl.beats; ++i) {
      const std::uint64_t ms = std::uint64_t{i} * (std::uint64_t{tl.beats} * 60000) / (std::uint64_t{tl.beats} * bpm);
      tl.events.push_back(
          {static_cast<std::uint32_t>(ms), i, tl.beats, i == 0 ? ClickPitch::WoodAccent : ClickPitch::WoodTone});
    }
  }
  tl.cycle_ms = cycle_ms_of(tl.beats, bpm);
  return tl;
}

namespace {

using metric_ruler::RhythmNote;

// A compound beat is one and a half times a simple one: four beats make 20160 ticks instead of
// 13440.
std::uint32_t bar_ticks(const metric_ruler::MetricRulerConfig& c) {
  const bool compound = c.subdivision == metric_ruler::RulerSubdivision::Compound;
  return std::uint32_t{metric_ruler::clamp_beats(c.num_beats)} * (compound ? 5040u : 3360u);
}

// Onsets of the notes (not rests) of the longest prefix that fits the bar.
std::vector<std::uint32_t> fitting_onsets(const std::vector<RhythmNote>& notes, std::uint32_t bar) {
  std::vector<std::uint32_t> out;
  std::uint64_t total = 0;
  for (const RhythmNote& n : notes) {
    const std::uint64_t end = total + n.duration();
    // Stops at the first note that overruns the bar, even if a later, shorter one would still fit.
    // Rests add no onset but do move the time on.
    if (end > bar) break;
    if (!n.rest) out.push_back(static_cast<std::uint32_t>(total));
    total = end;
  }
  return out;
}

}  // namespace

AudioTimeline calculate_custom_audio_timeline(const metric_ruler::MetricRulerConfig& raw,
                                              const metric_ruler::CustomRhythm& rhythm, std::uint16_t bpm) {
  const metric_ruler::MetricRulerConfig config = raw.sanitized();
  bpm = clamp_bpm(bpm);
  AudioTimeline tl;
  tl.beats = metric_ruler::clamp_beats(config.num_beats);
  const std::uint32_t bar = bar_ticks(config);
  std::vector<RhythmNote> beat_rail;
  // Only a missing bottom rail is replaced by one note per beat; a bottom rail that is present but
  // empty stays silent.
  if (!rhythm.bottom) {
    RhythmNote beat;
    beat.dotted = config.subdivision == metric_ruler::RulerSubdivision::Compound;
    beat_rail.assign(tl.beats, beat);
  }
  const auto top = fitting_onsets(rhythm.notes, bar);
  const auto bottom = fitting_onsets(rhythm.bottom ? *rhythm.bottom : beat_rail, bar);
  std::vector<RailTick> ticks;
  std::size_t i = 0, j = 0;
  // Merges two ascending lists. Both rails count in the same ticks, so onsets compare directly,
  // and equal ones become a single Both tick instead of two clicks.
  while (i < top.size() || j < bottom.size()) {
    if (j == bottom.size() || (i < top.size() && top[i] < bottom[j])) {
      ticks.push_back({top[i++], bar, true, RailKind::Top});
    } else if (i == top.size() || bottom[j] < top[i]) {
      ticks.push_back({bottom[j++], bar, true, RailKind::Bottom});
    } else {
      ticks.push_back({top[i], bar, true, RailKind::Both});
      ++i;
      ++j;
    }
  }
  // The bar's tick count serves as the denominator: in a four-beat bar of 13440 ticks at 120 bpm,
  // onset 6720 falls on 1000 ms.
  tl.events = rail_events(ticks, tl.beats, bpm);
  tl.cycle_ms = cycle_ms_of(tl.beats, bpm);
  return tl;
}

// The cycle length and beats are copied unchanged, so dropping events leaves gaps and doesn't
// shorten the loop. A shared click takes the pitch of the rail that stays, and the wood pitches
// pass through every mix.
AudioTimeline apply_rail_mix(const AudioTimeline& timeline, RailMix mix) {
  AudioTimeline out{{}, timeline.cycle_ms, timeline.beats};
  for (AudioClickEvent e : timeline.events) {
    if (mix == RailMix::TopOnly) {
      if (e.pitch == ClickPitch::LowTone) continue;
      if (e.pitch == ClickPitch::BothTone) e.pitch = ClickPitch::HighTone;
    } else if (mix == RailMix::BottomOnly) {
      if (e.pitch == ClickPitch::HighTone) continue;
      if (e.pitch == ClickPitch::BothTone) e.pitch = ClickPitch::LowTone;
    }
    out.events.push_back(e);
  }
  return out;
}

// Multiplies everything first, in 128 bits, and divides once, so the result is less than one
// sample early however many cycles have passed. For cycle 1 and an event at 1/4, with four beats
// at 120 bpm and 48000 Hz, steps is 5 and the offset is 57600000 / 480 = 120000.
std::uint64_t sample_offset(std::uint64_t cycle, const AudioClickEvent& event, const AudioTimeline& timeline,
                            std::uint16_t bpm, std::uint32_t sample_rate) {
  using u128 = unsigned __int128;
  const u128 den = std::max<std::uint32_t>(event.position_den, 1);
  const u128 b = clamp_bpm(bpm);
  const u128 steps = u128{cycle} * den + event.position_num;
  const u128 num = u128{sample_rate} * timeline.beats * 60 * steps;
  return static_cast<std::uint64_t>(num / (den * b));
}

}  // namespace shared::ruler_audio
