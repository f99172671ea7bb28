/*
 * Judges how well the input is heard and words the result, and also synthesises the count-in
 * clicks. Each chunk fed updates the level meter, then its pitched and unpitched strikes are
 * merged by time into counts and a short queue of recent notes. A reading is a copy of that state,
 * from which the verdict and the note heard now are worked out without touching the live object.
 * The count-in shares no state with the check: its noise comes from a seed and an index, so the
 * same arguments render the same samples.
 */
#include "shared/src/audio_tracker/sound_check.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "shared/src/audio_tracker/chord.hpp"
#include "shared/src/note_name/note_name.hpp"

namespace shared::audio_tracker::sound_check {

void SoundCheck::open(std::uint32_t sample_rate, std::uint8_t low_midi, std::uint8_t high_midi) {
  frontend.emplace(sample_rate, low_midi, high_midi);
}

void SoundCheck::feed(std::span<const float> samples) {
  if (!frontend) return;
  level = meter_after(level, samples);
  const std::vector<Observation>& observations = frontend->push(samples);
  entries_.clear();
  for (const auto& o : observations) entries_.push_back({o.time, o});
  for (double t : frontend->unpitched_strikes) entries_.push_back({t, std::nullopt});
  // The two lists are merged by time, as the grouping below compares neighbours. Being stable, the
  // sort keeps a pitched entry ahead of an unpitched one at the same instant.
  std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto queue = [&](const Observation& o) {
    recent.push_back(o);
    if (recent.size() > 12) recent.pop_front();
  };
  for (const auto& [t, o] : entries_) {
    // Entries closer than 90 ms count as one strike, measured from the previous entry and not from
    // the first: 1.00, 1.05 and 1.12 s make one strike, though the ends are 120 ms apart.
    if (last_kind == Kind::None || t >= last_event + 0.09) {
      last_event = t;
      last_kind = o ? Kind::Pitched : Kind::Unpitched;
      if (o) {
        ++pitched;
        queue(*o);
      } else {
        ++unpitched;
      }
      continue;
    }
    last_event = t;
    // A pitch that arrives just after an unpitched attack reclassifies that strike. The total
    // stays the same, and the decrement cannot underflow because the strike was counted as
    // unpitched before.
    if (last_kind == Kind::Unpitched && o) {
      last_kind = Kind::Pitched;
      --unpitched;
      ++pitched;
      queue(*o);
    }
  }
}

SoundCheckReading SoundCheck::reading() const {
  SoundCheckReading r;
  const double now = frontend ? frontend->now() : 0.0;
  r.heard_recently = frontend && !recent.empty();
  r.since_last = r.heard_recently ? now - recent.back().time : 0.0;
  r.recent.assign(recent.begin(), recent.end());
  r.pitched = pitched;
  r.unpitched = unpitched;
  r.level = level;
  return r;
}

float meter_after(float level, std::span<const float> chunk) {
  double sum = 0;
  for (float x : chunk) sum += static_cast<double>(x) * x;
  // An empty chunk divides 0 by 1, giving an rms of 0 and leaving only the decay.
  const auto rms = static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, chunk.size()))));
  return std::max(rms, level * 0.95f);
}

std::pair<std::string, Tone> SoundCheckReading::status() const { return verdict(level, pitched, unpitched); }

std::pair<std::string, Tone> verdict(float level, std::uint64_t pitched, std::uint64_t unpitched) {
  // The floor keeps a level of 0 away from the logarithm and puts it at -120 dB. A level of 0.01
  // is -40 dB, in the Fine band, and 0.005 is about -46 dB, Quiet.
  const double db = 20.0 * std::log10(std::max(static_cast<double>(level), 0.000001));
  const std::uint64_t total = pitched + unpitched;
  enum class Band { Silent, Quiet, Fine, Loud };
  const Band band = db < -55 ? Band::Silent : db < -42 ? Band::Quiet : db > -4 ? Band::Loud : Band::Fine;
  constexpr const char* kQuiet = "Quiet. Play louder or move closer to the microphone.";
  // Level warnings come before the counts, so a high share of pitched strikes does not hide them.
  // A silent level passes on to the ratio once six strikes are in, which also keeps the divisor
  // above zero.
  if (band == Band::Loud) return {"Very loud. Move back a little: it may distort.", Tone::Warning};
  if (band == Band::Quiet) return {kQuiet, Tone::Warning};
  if (total < 6) {
    if (band == Band::Silent) return {"Nothing heard yet. Play a note.", Tone::Neutral};
    return {"Play a few notes, then a passage from your score.", Tone::Neutral};
  }
  const float ratio = static_cast<float>(pitched) / static_cast<float>(total);
  const auto text = [&](const char* sentence) {
    return fmt::format("Understood {} of {} notes struck. {}", pitched, total, sentence);
  };
  if (ratio >= 0.8f) return {text("The page turner understands your sound."), Tone::Good};
  if (ratio >= 0.5f)
    return {text("It misses some notes. Try closer to the microphone, or a little louder."), Tone::Neutral};
  return {text("It cannot follow this well: most notes had no clear pitch. Noise in the room or a buzzing string is "
               "the usual cause."),
          Tone::Warning};
}

std::optional<Observation> SoundCheckReading::now_heard() const {
  if (heard_recently && since_last < 1.5 && !recent.empty()) return recent.back();
  return std::nullopt;
}

Heard Heard::of(const Observation& o, bool as_heard, NoteNameFormat format) {
  const int shift = as_heard ? 0 : 12;
  const bool solfege = format == NoteNameFormat::Solfege;
  Heard h;
  if (o.chord.len < 2) {
    // Clamped before the cast, since converting an out-of-range float to a byte is undefined. A
    // pitch of 40.3 shifted by 12 is named as 52.
    const auto n = static_cast<std::uint8_t>(std::clamp(std::round(o.midi + static_cast<float>(shift)), 0.0f, 127.0f));
    h.names.push_back(note_name::format_midi_pitch(n, solfege, true));
    return h;
  }
  std::vector<std::uint8_t> shifted;
  for (std::uint8_t n : o.chord.used()) shifted.push_back(static_cast<std::uint8_t>(std::min(n + shift, 127)));
  for (std::uint8_t n : shifted) h.names.push_back(note_name::format_midi_pitch(n, solfege, true));
  h.symbol = chord::chord_name(shifted, format);
  return h;
}

namespace {
std::string joined(const std::vector<std::string>& v, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
  return out;
}
}  // namespace

std::string Heard::big() const { return symbol ? *symbol : joined(names, " "); }
std::string Heard::short_text() const { return symbol ? *symbol : joined(names, "+"); }
std::optional<std::string> Heard::chord_notes() const {
  if (!symbol) return std::nullopt;
  return joined(names, " ");
}

}  // namespace shared::audio_tracker::sound_check

namespace shared::audio_tracker::count_in {

double noise(std::uint32_t seed, std::uint32_t i) {
  // Unsigned arithmetic wraps by definition, so the mixing gives the same values on every
  // platform.
  std::uint32_t x = seed + i * 0x9E3779B9u;
  x ^= 0x85EBCA6Bu;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return static_cast<double>(x) / 4294967295.0;
}

std::vector<float> render(std::uint32_t sample_rate, double seconds_per_beat) {
  const double r = sample_rate;
  // The beat must be finite and not negative for this cast. At 48000 Hz and 0.5 s it is 24000
  // samples, and the buffer holds 3 x 24000 + 19200 = 91200.
  const auto beat = static_cast<std::size_t>(seconds_per_beat * r);
  const auto tail = static_cast<std::size_t>(0.4 * r);
  std::vector<float> out(3 * beat + tail, 0.0f);
  // Adds into the buffer, so hits that overlap at a fast tempo mix, and stops at the buffer's end.
  const auto add = [&](std::size_t at, std::size_t length, auto value) {
    for (std::size_t i = 0; i < length && at + i < out.size(); ++i)
      out[at + i] += static_cast<float>(value(static_cast<std::uint32_t>(i), static_cast<double>(i) / r));
  };
  constexpr double kTwoPi = 6.283185307179586;
  for (std::size_t hit = 0; hit < 3; ++hit) {
    double phase = 0;
    add(hit * beat, static_cast<std::size_t>(0.25 * r), [&](std::uint32_t, double t) {
      // The phase is summed sample by sample because the frequency falls from 50 Hz towards 36 Hz;
      // this relies on add calling in sample order.
      phase += (36.0 + 14.0 * std::exp(-t / 0.02)) * kTwoPi / r;
      return 0.25 * std::sin(phase) * std::exp(-t / 0.08);
    });
    add(hit * beat, static_cast<std::size_t>(0.08 * r), [](std::uint32_t i, double t) {
      return 0.5 * (2 * noise(350450705u, i) - 1) * std::exp(-t / 0.012);
    });
  }
  add(3 * beat, static_cast<std::size_t>(0.2 * r), [](std::uint32_t i, double t) {
    return 0.8 * (2 * noise(906908087u, i) - 1) * std::exp(-t / 0.05);
  });
  return out;
}

}  // namespace shared::audio_tracker::count_in
