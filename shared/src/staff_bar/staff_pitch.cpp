/*
 * Reads a staff bar as sound. A head's step plus the clef's base gives a diatonic number counted
 * from C0, from which names and MIDI numbers follow, with accidentals carried up to the next bar
 * line. Event lengths in ticks add up to onsets, which place the bar lines and time the playback.
 * The nested lists keep an empty entry for a rest, so their outer index is the event's index.
 */
#include "shared/src/staff_bar/staff_pitch.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace shared::staff_bar {

namespace {

// Built-in division rounds towards zero, while these round down: -1 by 7 gives -1 with remainder
// 6, so the remainder can index the seven-entry tables.
int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int floor_mod(int a, int b) { return a - b * floor_div(a, b); }

constexpr char kLetters[] = "CDEFGAB";
constexpr int kSemitones[] = {0, 2, 4, 5, 7, 9, 11};

std::uint32_t event_ticks(const StaffEvent& e) { return ticks(e.value, e.dotted); }

}  // namespace

namespace pitch {

// Lists the lines from the staff outwards: step -5 gives -2 and -4, step 13 gives 10 and 12.
std::vector<std::int8_t> ledger_steps(std::int8_t step) {
  std::vector<std::int8_t> out;
  if (step <= -2)
    for (int s = -2; s >= step; s -= 2) out.push_back(static_cast<std::int8_t>(s));
  else if (step >= 10)
    for (int s = 10; s <= step; s += 2) out.push_back(static_cast<std::int8_t>(s));
  return out;
}

// The number is 7 times the octave plus the letter's place after C: 30 is 4 * 7 + 2, and 18 for
// bass is 2 * 7 + 4, G2.
int clef_base(Clef clef) {
  switch (clef) {
    case Clef::Treble: return 30;
    case Clef::Bass: return 18;
    case Clef::Alto: return 24;
    case Clef::Tenor: return 22;
    case Clef::None: return 30;
  }
  return 30;
}

std::vector<std::size_t> bar_starts(const StaffBarData& bar) {
  std::vector<std::size_t> out;
  if (!bar.time || !bar.time->valid()) return out;
  // A whole note is 13440 ticks, so a bar of 3/4 has 10080.
  const std::uint64_t bar_len = std::uint64_t{bar.time->num} * 13440u / bar.time->den;
  std::uint64_t onset = 0;
  std::uint64_t prev_bar = 0;
  for (std::size_t i = 0; i < bar.events.size(); ++i) {
    const std::uint64_t this_bar = onset / bar_len;
    // An event starts a bar when its onset falls in a different bar from the previous onset. Four
    // quarters in 3/4 begin at 0, 3360, 6720 and 10080, so only index 3 is listed. An event
    // lasting over several bars still yields a single entry, at the event after it.
    if (i > 0 && this_bar != prev_bar) out.push_back(i);
    prev_bar = this_bar;
    onset += event_ticks(bar.events[i]);
  }
  return out;
}

std::vector<std::vector<int>> alterations(const StaffBarData& bar) {
  const auto starts = bar_starts(bar);
  std::vector<std::vector<int>> out;
  // Keyed by step, so a sharp does not affect the same letter in another octave. Without a valid
  // time signature there are no bar starts, and accidentals carry to the last event.
  std::map<int, int> carried;
  std::size_t next_start = 0;
  for (std::size_t i = 0; i < bar.events.size(); ++i) {
    if (next_start < starts.size() && starts[next_start] == i) {
      carried.clear();
      ++next_start;
    }
    std::vector<int> per;
    for (const StaffHead& h : bar.events[i].heads) {
      int a = 0;
      switch (h.accidental) {
        case StaffAccidental::Sharp: a = carried[h.step] = 1; break;
        case StaffAccidental::Flat: a = carried[h.step] = -1; break;
        case StaffAccidental::Natural: a = carried[h.step] = 0; break;
        case StaffAccidental::None: {
          auto it = carried.find(h.step);
          a = it == carried.end() ? 0 : it->second;
          break;
        }
      }
      per.push_back(a);
    }
    out.push_back(std::move(per));
  }
  return out;
}

std::vector<std::vector<std::string>> pitch_names(const StaffBarData& bar) {
  const auto alts = alterations(bar);
  const int base = clef_base(bar.clef);
  std::vector<std::vector<std::string>> out;
  for (std::size_t i = 0; i < bar.events.size(); ++i) {
    std::vector<std::string> per;
    for (std::size_t j = 0; j < bar.events[i].heads.size(); ++j) {
      const int d = bar.events[i].heads[j].step + base;
      // Treble step 1 gives 31: remainder 3 is F and quotient 4 the octave. The octave belongs to
      // the letter, so a sharp on B4 is still named with a 4.
      std::string name(1, kLetters[floor_mod(d, 7)]);
      if (alts[i][j] < 0) name += "\u266d";
      if (alts[i][j] > 0) name += "\u266f";
      name += std::to_string(floor_div(d, 7));
      per.push_back(std::move(name));
    }
    out.push_back(std::move(per));
  }
  return out;
}

std::vector<std::vector<std::uint8_t>> sounding_midis(const StaffBarData& bar) {
  const auto alts = alterations(bar);
  const int base = clef_base(bar.clef);
  std::vector<std::vector<std::uint8_t>> out;
  for (std::size_t i = 0; i < bar.events.size(); ++i) {
    std::vector<std::uint8_t> per;
    for (std::size_t j = 0; j < bar.events[i].heads.size(); ++j) {
      const int d = bar.events[i].heads[j].step + base;
      // The + 1 places C4, diatonic number 28, at MIDI 60. The alteration is added after the
      // octave, so B4 with a sharp becomes 72.
      int m = std::clamp(kSemitones[floor_mod(d, 7)] + 12 * (floor_div(d, 7) + 1), 0, 127);
      m = std::clamp(m + alts[i][j], 0, 127);
      per.push_back(static_cast<std::uint8_t>(m));
    }
    out.push_back(std::move(per));
  }
  return out;
}

}  // namespace pitch

namespace play {

std::vector<std::pair<std::uint32_t, std::uint32_t>> spans(const StaffBarData& bar) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  std::uint32_t onset = 0;
  for (const StaffEvent& e : bar.events) {
    const std::uint32_t d = event_ticks(e);
    out.emplace_back(onset, d);
    onset += d;
  }
  return out;
}

std::uint16_t clamp_tempo(std::uint16_t tempo) { return std::clamp<std::uint16_t>(tempo, 30, 240); }

float total_secs(const StaffBarData& bar, std::uint16_t tempo) {
  std::uint64_t sum = 0;
  for (const StaffEvent& e : bar.events) sum += event_ticks(e);
  // The clamped tempo cannot be zero: a tempo of 0 counts as 30, at which a quarter lasts 2
  // seconds.
  return static_cast<float>(static_cast<double>(sum) / kTicksPerQuarter * 60.0 / clamp_tempo(tempo));
}

std::vector<score_audio::ScoreNote> staff_notes(const StaffBarData& bar, score_audio::PlaybackInstrument instrument) {
  const auto midis = pitch::sounding_midis(bar);
  const auto sp = spans(bar);
  // Guitar music in treble clef sounds an octave below its notation, hence the 12 semitones taken
  // off below.
  const bool lower = instrument == score_audio::PlaybackInstrument::ClassicalGuitar && bar.clef == Clef::Treble;
  std::vector<score_audio::ScoreNote> out;
  for (std::size_t i = 0; i < bar.events.size(); ++i) {
    for (std::uint8_t m : midis[i]) {
      score_audio::ScoreNote n;
      n.midi = lower ? static_cast<std::uint8_t>(std::max(0, m - 12)) : m;
      // Onset and duration become reduced fractions of a whole note: 3360 ticks give 1/4, 5040
      // give 3/8. An onset of 0 becomes 0/1.
      const std::uint32_t g_on = std::gcd(sp[i].first, 13440u);
      n.onset_num = sp[i].first / g_on;
      n.onset_den = 13440u / g_on;
      if (sp[i].first == 0) n.onset_den = 1;
      const std::uint32_t g_dur = std::gcd(sp[i].second, 13440u);
      n.dur_num = sp[i].second / g_dur;
      n.dur_den = 13440u / g_dur;
      out.push_back(n);
    }
  }
  return out;
}

std::optional<std::size_t> sounding_event_at(const StaffBarData& bar, std::uint16_t tempo, float time) {
  if (!std::isfinite(time) || time < 0) return std::nullopt;
  const double per_tick = 60.0 / kTicksPerQuarter / clamp_tempo(tempo);
  const auto sp = spans(bar);
  for (std::size_t i = 0; i < sp.size(); ++i) {
    const double from = sp[i].first * per_tick;
    const double to = (static_cast<double>(sp[i].first) + sp[i].second) * per_tick;
    // The end is exclusive, so at tempo 120 a time of 0.5 belongs to the second of two quarters. A
    // rest is reported by its index as well.
    if (time >= from && time < to) return i;
  }
  return std::nullopt;
}

}  // namespace play

}  // namespace shared::staff_bar
