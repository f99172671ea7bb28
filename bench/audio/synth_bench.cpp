// The score synthesiser against FluidSynth, in process, on one processor, the two alternated run
// by run: 60 s of a four-voice piano passage and 60 s of violin chords, rendered in the score
// player's windows (half a second, then 8 s at a time, each window carrying the notes on), against
// libfluidsynth rendering the same notes (its General MIDI piano and violin from the FluidR3 sound
// font, note-ons and note-offs at the same samples) into a buffer of the same length. Also the
// first half-second window alone, the time sound waits for when playback starts.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "shared/src/score_audio/score_synth.hpp"

namespace {

namespace sa = shared::score_audio;
constexpr std::uint32_t kRate = 48000;
constexpr std::uint16_t kBpm = 120;  // a whole note is 2 s
const char* kFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

sa::ScoreNote note(std::uint8_t midi, std::uint32_t on_num, std::uint32_t on_den, std::uint32_t dur_num,
                   std::uint32_t dur_den) {
  sa::ScoreNote n;
  n.midi = midi;
  n.onset_num = on_num;
  n.onset_den = on_den;
  n.dur_num = dur_num;
  n.dur_den = dur_den;
  return n;
}

// 30 bars of 4/4 (60 s): a bass in halves, two inner voices in quarters, a melody in eighths.
std::vector<sa::ScoreNote> four_voices() {
  std::vector<sa::ScoreNote> out;
  for (std::uint32_t bar = 0; bar < 30; ++bar) {
    for (std::uint32_t h = 0; h < 2; ++h) out.push_back(note(36 + (bar * 5 + h * 7) % 12, bar * 2 + h, 2, 1, 2));
    for (std::uint32_t q = 0; q < 4; ++q) {
      out.push_back(note(55 + (bar + q * 3) % 7, bar * 4 + q, 4, 1, 4));
      out.push_back(note(60 + (bar * 2 + q) % 7, bar * 4 + q, 4, 1, 4));
    }
    for (std::uint32_t e = 0; e < 8; ++e) out.push_back(note(67 + (bar * 3 + e * 2) % 12, bar * 8 + e, 8, 1, 8));
  }
  std::stable_sort(out.begin(), out.end(), [](const sa::ScoreNote& a, const sa::ScoreNote& b) {
    return std::uint64_t{a.onset_num} * b.onset_den < std::uint64_t{b.onset_num} * a.onset_den;
  });
  return out;
}

// 60 half-note chords of three notes (60 s), slurred two by two.
std::vector<sa::ScoreNote> violin_chords() {
  std::vector<sa::ScoreNote> out;
  for (std::uint32_t c = 0; c < 60; ++c)
    for (std::uint8_t k : {0, 4, 7}) {
      sa::ScoreNote n = note(static_cast<std::uint8_t>(55 + (c * 2) % 12 + k), c, 2, 1, 2);
      n.slur_out = c % 2 == 0;
      n.slur_in = c % 2 == 1;
      out.push_back(n);
    }
  return out;
}

std::uint64_t at(std::uint32_t num, std::uint32_t den) { return std::uint64_t{kRate} * 240 * num / (kBpm * den); }

double ours(const std::vector<sa::ScoreNote>& notes, sa::PlaybackInstrument in, double& sum, std::size_t& length) {
  const auto t0 = bench::Clock::now();
  sa::RenderCarry carry;
  std::uint64_t t = 0;
  std::uint64_t want = kRate / 2;
  sum = 0;
  while (true) {
    const auto w = t == 0 ? sa::render_window(notes, kBpm, in, kRate, t, want)
                          : sa::render_window(notes, kBpm, in, kRate, t, want, carry);
    for (float x : w) sum += std::fabs(x);
    t += w.size();
    if (w.size() < want) break;
    want = std::uint64_t{kRate} * 8;
  }
  length = t;
  return bench::ms_since(t0);
}

double first_window(const std::vector<sa::ScoreNote>& notes, sa::PlaybackInstrument in) {
  const auto t0 = bench::Clock::now();
  const auto w = sa::render_window(notes, kBpm, in, kRate, 0, kRate / 2);
  const double ms = bench::ms_since(t0);
  return w.empty() ? -1 : ms;
}

struct Fluid {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  Fluid() {
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.polyphony", 256);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, kFont, 1);
  }
  ~Fluid() {
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
};

// The same notes through FluidSynth: events at their samples, the sound rendered between them.
double theirs(Fluid& f, const std::vector<sa::ScoreNote>& notes, int program, std::size_t length, double& sum) {
  struct Event {
    std::uint64_t at;
    bool on;
    std::uint8_t key;
  };
  std::vector<Event> events;
  for (const auto& n : notes) {
    events.push_back({at(n.onset_num, n.onset_den), true, n.midi});
    events.push_back({at(n.onset_num, n.onset_den) + at(n.dur_num, n.dur_den), false, n.midi});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
  std::vector<float> left(length), right(length);
  const auto t0 = bench::Clock::now();
  fluid_synth_system_reset(f.synth);
  fluid_synth_program_change(f.synth, 0, program);
  std::uint64_t t = 0;
  std::size_t e = 0;
  while (t < length) {
    while (e < events.size() && events[e].at <= t) {
      if (events[e].on)
        fluid_synth_noteon(f.synth, 0, events[e].key, 100);
      else
        fluid_synth_noteoff(f.synth, 0, events[e].key);
      ++e;
    }
    const std::uint64_t next = e < events.size() ? std::min<std::uint64_t>(events[e].at, length) : length;
    const auto n = static_cast<int>(std::max<std::uint64_t>(next - t, 1));
    fluid_synth_write_float(f.synth, n, left.data() + t, 0, 1, right.data() + t, 0, 1);
    t += static_cast<std::uint64_t>(n);
  }
  const double ms = bench::ms_since(t0);
  sum = 0;
  for (float x : left) sum += std::fabs(x);
  return ms;
}

}  // namespace

int main() {
  if (!std::filesystem::exists(kFont)) {
    fmt::print("the FluidR3 sound font is not installed ({})\n", kFont);
    return 1;
  }
  const int cpu = bench::pin_to_one_processor();
  fmt::print("pinned to processor {}\n", cpu);
  Fluid fluid;
  struct Piece {
    const char* name;
    std::vector<sa::ScoreNote> notes;
    sa::PlaybackInstrument in;
    int program;
  } pieces[] = {{"four-voice piano", four_voices(), sa::PlaybackInstrument::Piano, 0},
                {"violin chords", violin_chords(), sa::PlaybackInstrument::Violin, 40}};
  for (const Piece& p : pieces) {
    bench::Paired pair;
    std::vector<double> first;
    double a = 0, b = 0;
    std::size_t length = 0;
    for (int run = 0; run < 7; ++run) {
      double o = 0, r = 0;
      bench::in_turn(
          run, [&] { o = ours(p.notes, p.in, a, length); },
          [&] { r = theirs(fluid, p.notes, p.program, length ? length : std::size_t{kRate} * 61, b); });
      pair.add(o, r);
      first.push_back(first_window(p.notes, p.in));
    }
    fmt::print("{} ({} notes, {:.1f} s at 48 kHz), 7 runs alternated, wall ms median [min-max]\n", p.name,
               p.notes.size(), static_cast<double>(length) / kRate);
    fmt::print("  score synthesiser, player windows  {}\n  libfluidsynth, same notes          {}\n",
               bench::show(bench::spread(pair.ours)), bench::show(bench::spread(pair.ref)));
    fmt::print("  ratio                              {}\n", bench::show(pair.ratio()));
    fmt::print("  first 0.5 s window                 {}\n", bench::show(bench::spread(first)));
    fmt::print("  sound in both: {}\n", a > 0 && b > 0 ? "yes" : "NO");
  }
  return 0;
}
