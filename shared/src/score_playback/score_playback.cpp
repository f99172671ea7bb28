#include "shared/src/score_playback/score_playback.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "base/src/freed_memory.hpp"
#include "score_reader/src/assembly/transpose.hpp"
#include "score_reader/src/hidden/hidden.hpp"
#include "score_reader/src/musicxml/model.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/patch_engine/bar_index.hpp"
#include "score_reader/src/staff_marks/tempo.hpp"
#include "shared/src/audition/tempo.hpp"
#include "shared/src/hidden_bars/voiced.hpp"
#include "shared/src/note_name/note_name.hpp"
#include "shared/src/score_patch_engine/passage.hpp"

namespace shared::score_playback {

namespace nt = score_reader::notation;
namespace hd = score_reader::hidden;
using score_reader::Frac;

const std::vector<std::string>& PointNames::get() const {
  static const std::vector<std::string> none;
  return names_ ? *names_ : none;
}

namespace {

namespace spe = shared::score_patch_engine;

// Whether a staff's printed name is of a transposing instrument ("Clarinet in B♭", "Horn in F"):
// a part of staves named for none sounds as it is written.
bool names_a_transposing_part(const Pages& pages) {
  using score_reader::assembly::Named;
  for (const nt::PageNotation& page : pages)
    for (const nt::Staff& st : page.staves)
      if (st.name && score_reader::assembly::of_name(*st.name).kind != Named::Kind::Concert) return true;
  return false;
}

// The semitones each staff of a transposing part sounds away from its written notes. Which staves
// make up such a part is found by assembling the whole score's parts, from a copy of its pages: a
// score that names no transposing instrument has none, and is not assembled.
spe::StaffShifts sounding_shifts_of(const Pages& pages) {
  spe::StaffShifts shifts;
  if (!names_a_transposing_part(pages)) return shifts;
  for (const auto& [place, shift] : score_reader::musicxml::sounding_shifts(pages)) shifts[place] = shift;
  // The copy of the pages is gone: its memory goes back before anything else is made.
  base::give_back_freed_memory();
  return shifts;
}

// The shifts of the last reading they were kept for, and that reading while anyone holds it.
struct KeptShifts {
  std::mutex turn;
  std::weak_ptr<const Pages> of;
  spe::StaffShifts shifts;
};

KeptShifts& kept_shifts() {
  static KeptShifts kept;
  return kept;
}

// The shifts of these pages: those kept for them, when they are the reading they were kept for
// (held still, so not another reading made where it was), else worked out now.
spe::StaffShifts shifts_for(const Pages& pages) {
  {
    KeptShifts& k = kept_shifts();
    const std::lock_guard lock(k.turn);
    if (const auto held = k.of.lock(); held && held.get() == &pages) return k.shifts;
  }
  return sounding_shifts_of(pages);
}

// The played music of the range: the bars in played order with repeats and endings taken, the
// user's pitch edits, added notes and heard slurs in force.
spe::SpanResult played(const Pages& pages, const score_reader::patch_engine::BarIndex& index,
                       const std::vector<score_patch::ScorePatch>& patches, std::uint64_t first, std::uint64_t last,
                       std::uint8_t tolerance, const spe::StaffShifts& shifts) {
  spe::SpanRequest r;
  auto fixes = spe::page_fixes(pages, patches);
  r.edits = std::move(fixes.pitch_edits);
  r.added = std::move(fixes.added_notes);
  r.slurs = spe::slur::page_slurs(pages, patches);
  r.first = first;
  r.last = last;
  r.tolerance = tolerance;
  return spe::played_music_sounding(pages, index, r, shifts);
}

// A metronome mark printed over a bar: the bar's written number, the mark's place across the
// page and its tempo in quarter notes a minute.
struct PrintedTempo {
  std::uint64_t bar = 0;
  float x = 0;
  double qpm = 0;
};

using BarNumbers = std::map<std::pair<std::size_t, std::size_t>, std::uint64_t>;  // (page, measure)

BarNumbers bar_numbers(const score_reader::patch_engine::BarIndex& index) {
  BarNumbers out;
  for (const auto& r : index.refs) out.emplace(std::pair(r.page, r.measure), r.number);
  return out;
}

std::optional<std::uint64_t> bar_at(const Pages& pages, const BarNumbers& numbers, std::size_t page,
                                    std::size_t staff, float x) {
  if (page >= pages.size()) return std::nullopt;
  const auto m = score_reader::tempo::bar_under(pages[page], staff, x);
  if (!m) return std::nullopt;
  const auto it = numbers.find({page, *m});
  if (it == numbers.end()) return std::nullopt;
  return it->second;
}

// Every metronome mark of the pages over the bar it stands on, in written order.
std::vector<PrintedTempo> printed_tempi(const Pages& pages, const BarNumbers& numbers) {
  std::vector<PrintedTempo> out;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const auto& t : pages[p].tempos) {
      if (!t.metronome) continue;
      const score_reader::musicxml::Metronome m{std::string(t.metronome->unit.view()), t.metronome->dots,
                                                t.metronome->per_minute};
      const auto q = score_reader::musicxml::quarters_per_minute(m);
      const auto bar = bar_at(pages, numbers, p, static_cast<std::size_t>(t.staff), t.x);
      if (q && *q > 0 && bar) out.push_back({*bar, t.x, *q});
    }
  std::stable_sort(out.begin(), out.end(), [](const PrintedTempo& a, const PrintedTempo& b) {
    return std::pair(a.bar, a.x) < std::pair(b.bar, b.x);
  });
  return out;
}

// The played music's clock under the printed tempo marks: a place in whole notes, as sounded at
// the first mark's tempo, becomes the place that sounds at the same second when every later
// mark is kept. The user's tempo stands for the first mark; each later mark scales it.
class TempoMap {
 public:
  TempoMap(const Pages& pages, const score_reader::patch_engine::BarIndex& index, std::uint64_t first_bar,
           const std::vector<hd::HiddenNote>& notes) {
    const BarNumbers numbers = bar_numbers(index);
    const std::vector<PrintedTempo> tempi = printed_tempi(pages, numbers);
    if (tempi.empty()) return;
    reference_ = tempi.front().qpm;
    double current = reference_;
    for (const PrintedTempo& t : tempi)
      if (t.bar <= first_bar) current = t.qpm;
    steps_.push_back({Frac{0, 1}, rate(current)});
    // Each pass through a bar takes its marks at its first note at or right of them; a mark
    // right of every note of the pass takes effect at the next note.
    std::optional<std::uint64_t> bar;
    std::vector<PrintedTempo> pending;
    for (const hd::HiddenNote& n : notes) {
      const auto here =
          bar_at(pages, numbers, static_cast<std::size_t>(n.page), static_cast<std::size_t>(n.staff), n.x);
      if (here != bar) {
        for (const PrintedTempo& t : pending) change(n.onset, t.qpm);
        pending.clear();
        bar = here;
        if (here)
          for (const PrintedTempo& t : tempi)
            if (t.bar == *here) pending.push_back(t);
      }
      while (!pending.empty() && n.x + 0.02f >= pending.front().x) {
        change(n.onset, pending.front().qpm);
        pending.erase(pending.begin());
      }
    }
  }

  Frac at(Frac w) const {
    if (steps_.empty()) return w;
    const Step* s = &steps_.front();
    for (const Step& t : steps_)
      if (!(w < t.from)) s = &t;
    return s->warped + (w - s->from) * s->rate;
  }
  double at(double w) const {
    if (steps_.empty()) return w;
    const Step* s = &steps_.front();
    for (const Step& t : steps_)
      if (w >= t.from.to_double()) s = &t;
    return s->warped.to_double() + (w - s->from.to_double()) * s->rate.to_double();
  }

 private:
  struct Step {
    Frac from;          // the played place where this tempo begins
    Frac rate;          // the first mark's tempo over this one
    Frac warped{0, 1};  // `from` on the warped clock
  };
  Frac rate(double qpm) const {
    return Frac::make(static_cast<std::uint32_t>(std::lround(reference_ * 8)),
                      static_cast<std::uint32_t>(std::max<long>(1, std::lround(qpm * 8))));
  }
  void change(Frac from, double qpm) {
    const Frac r = rate(qpm);
    Step& last = steps_.back();
    if (r == last.rate) return;
    if (from == last.from) {
      last.rate = r;
      return;
    }
    const Frac warped = last.warped + (from - last.from) * last.rate;
    steps_.push_back({from, r, warped});
  }
  double reference_ = 0;
  std::vector<Step> steps_;
};

}  // namespace

std::optional<PlayPoint> ScorePlayback::point_at(float t) const {
  const auto it = std::upper_bound(points.begin(), points.end(), t,
                                   [](float v, const PlayPoint& p) { return v < p.t_secs; });
  if (it == points.begin()) return std::nullopt;
  return *std::prev(it);
}

std::optional<float> ScorePlayback::secs_at(std::uint64_t page, float x, float y, float now) const {
  const PlayPoint* chosen = nullptr;
  float best = INFINITY;
  for (const PlayPoint& p : points) {
    if (p.page != page) continue;
    const float d = y < p.band_top ? p.band_top - y : std::max(y - p.band_bottom, 0.0f);
    if (d < best) {
      best = d;
      chosen = &p;
    }
  }
  if (!chosen) return std::nullopt;
  const auto same_line = [&](const PlayPoint& p) {
    return p.page == page && p.band_top <= chosen->band_bottom && p.band_bottom >= chosen->band_top;
  };
  std::optional<float> left_of, smallest;
  for (const PlayPoint& p : points) {
    if (!same_line(p)) continue;
    if (p.x <= x && (!left_of || p.x > *left_of)) left_of = p.x;
    if (!smallest || p.x < *smallest) smallest = p.x;
  }
  const float target = left_of ? *left_of : *smallest;
  std::optional<float> out;
  for (const PlayPoint& p : points) {
    if (!same_line(p) || p.x != target) continue;
    if (!out || std::abs(p.t_secs - now) < std::abs(*out - now)) out = p.t_secs;
  }
  return out;
}

std::variant<ScorePlayback, Unplayable> score_playback_voiced_named(
    const Pages& pages, std::uint64_t first_bar, std::optional<std::uint64_t> last_bar,
    const std::vector<score_patch::ScorePatch>& patches, PlaybackInstrument instrument, std::uint16_t base_bpm,
    float speed, bool play_doubtful, const std::optional<voice_playback::VoiceSolo>& solo, bool solfege) {
  auto index = score_reader::patch_engine::BarIndex::of(pages);
  const std::uint64_t last = last_bar ? std::min<std::uint64_t>(index.count, *last_bar) : index.count;
  if (first_bar == 0 || first_bar > last) return Unplayable::Empty;
  // A transposing part's staves sound away from their written notes.
  const spe::StaffShifts shifts = shifts_for(pages);
  auto music = played(pages, index, patches, first_bar, last, play_doubtful ? 1 : 3, shifts);
  if (play_doubtful && std::holds_alternative<Unplayable>(music))
    music = played(pages, index, patches, first_bar, last, 2, shifts);
  if (const auto* why = std::get_if<Unplayable>(&music)) return *why;
  spe::SpanMusic& m = std::get<spe::SpanMusic>(music);
  if (solo) {
    if (auto kept = voice_playback::keep_soloed(m.notes, *solo)) {
      m.notes = std::move(*kept);
      // Every moment keeps the written pitches a kept note sounds there (its sounding pitch taken
      // back by its staff's shift); a moment left without any goes.
      const auto written = [&](const hd::HiddenNote& n) {
        const auto it = shifts.find({static_cast<std::size_t>(n.page), static_cast<std::size_t>(n.staff)});
        return std::clamp(int(n.midi) - (it == shifts.end() ? 0 : it->second), 0, 127);
      };
      std::vector<spe::TrailPoint> trail;
      std::vector<std::uint8_t> midis;
      for (spe::TrailPoint t : m.trail) {
        const auto first = static_cast<std::uint32_t>(midis.size());
        for (std::uint8_t p : m.midis(t))
          if (std::any_of(m.notes.begin(), m.notes.end(), [&](const hd::HiddenNote& n) {
                return std::abs(n.onset.to_double() - t.at) < 1e-9 && written(n) == p;
              }))
            midis.push_back(p);
        if (midis.size() == first) continue;
        t.first = first;
        t.count = static_cast<std::uint32_t>(midis.size()) - first;
        trail.push_back(t);
      }
      m.trail = std::move(trail);
      m.trail_midis = std::move(midis);
    }
  }
  // Every printed tempo mark in force: the notes, the moments and the length on the clock of
  // the user's tempo.
  const TempoMap tempo(pages, index, first_bar, m.notes);
  // A long score's index of bars (megabytes) is not needed past here, while the moments and the
  // voiced notes are made beside the notes; it goes back to the system with what working out the
  // played music and its clock freed, before the moments are written.
  index = {};
  const bool long_score = m.notes.size() >= spe::kLongPassageNotes;
  if (long_score) base::give_back_freed_memory();
  for (hd::HiddenNote& n : m.notes) {
    const Frac start = tempo.at(n.onset);
    n.dur = tempo.at(n.onset + n.dur) - start;
    n.onset = start;
  }
  for (spe::TrailPoint& t : m.trail) t.at = tempo.at(t.at);
  m.length = tempo.at(m.length);
  ScorePlayback out;
  out.bpm = audition::effective_bpm(base_bpm, speed);
  const double whole_secs = 240.0 / std::max<std::uint16_t>(out.bpm, 1);
  for (const hd::UnverifiedBar& u : m.unverified) {
    if (u.page >= pages.size() || u.staff >= pages[u.page].staves.size()) continue;
    const nt::Staff& st = pages[u.page].staves[u.staff];
    out.doubtful.push_back({u.page, static_cast<std::uint32_t>(u.staff), u.x0, u.x1, st.top, st.bottom});
  }
  // A moment's pitches are spelled by the key signature of the bar their note stands in (B♭2 in
  // F major), as the audition's labels are; a pitch whose note is not found keeps its sharp name.
  const auto key_of = [&](const hd::HiddenNote& n) -> std::optional<note_name::KeyAlterations> {
    const auto measure = n.page < pages.size()
                             ? score_reader::tempo::bar_under(pages[n.page], static_cast<std::size_t>(n.staff), n.x)
                             : std::nullopt;
    if (!measure) return std::nullopt;
    const nt::MeasureMusic* r = nt::reading_of(pages[n.page].measures[*measure].music);
    if (!r || !r->written.key) return std::nullopt;
    return note_name::key_alterations(r->written.key);
  };
  const auto written_pitch = [&](const hd::HiddenNote& n) {
    const auto it = shifts.find({static_cast<std::size_t>(n.page), static_cast<std::size_t>(n.staff)});
    return std::clamp(int(n.midi) - (it == shifts.end() ? 0 : it->second), 0, 127);
  };
  const auto name_at = [&](double at, std::uint8_t pitch) {
    auto it = std::lower_bound(m.notes.begin(), m.notes.end(), at - 1e-9, [](const hd::HiddenNote& n, double v) {
      return n.onset.to_double() < v;
    });
    for (; it != m.notes.end() && it->onset.to_double() <= at + 1e-9; ++it)
      if (written_pitch(*it) == pitch) return note_name::format_midi_pitch_in_key(pitch, solfege, true, key_of(*it));
    return audition::note_name(pitch, solfege ? 1 : 0);
  };
  // A long score's moments are counted in hundreds of thousands: the list is made at its size,
  // and the trail goes before the notes are voiced, so that the three are not all held at once.
  out.points.reserve(m.trail.size());
  std::map<std::vector<std::string>, std::shared_ptr<const std::vector<std::string>>> named;
  for (const spe::TrailPoint& t : m.trail) {
    PlayPoint p;
    const auto written_here = m.midis(t);
    std::vector<std::uint8_t> pitches(written_here.begin(), written_here.end());
    std::sort(pitches.begin(), pitches.end(), std::greater<>());
    pitches.erase(std::unique(pitches.begin(), pitches.end()), pitches.end());
    std::vector<std::string> names;
    names.reserve(pitches.size());
    for (std::uint8_t v : pitches) names.push_back(name_at(t.at, v));
    auto [at, fresh] = named.try_emplace(std::move(names));
    if (fresh) at->second = std::make_shared<const std::vector<std::string>>(at->first);
    p.names = PointNames(at->second);
    p.page = t.page;
    p.t_secs = static_cast<float>(t.at * whole_secs);
    p.x = t.head.first;
    p.y = t.head.second;
    p.y_top = t.y_range.first;
    p.y_bottom = t.y_range.second;
    const auto band = t.page < pages.size() ? audition::system_band_at(pages[t.page], p.y)
                                             : std::pair<float, float>{p.y_top, p.y_bottom};
    p.band_top = std::min(band.first, p.y_top);
    p.band_bottom = std::max(band.second, p.y_bottom);
    out.points.push_back(std::move(p));
  }
  std::vector<spe::TrailPoint>().swap(m.trail);
  std::vector<std::uint8_t>().swap(m.trail_midis);
  named.clear();  // the points hold their names
  // The trail's pages, and the names' working copies, go back before the voiced notes are made.
  if (long_score) base::give_back_freed_memory();
  out.notes = hidden_bars::voiced(std::move(m.notes), instrument != PlaybackInstrument::ClassicalGuitar);
  out.notes.shrink_to_fit();
  out.total_secs = static_cast<float>(m.length.to_double() * whole_secs);
  out.first_bar = first_bar;
  out.last_bar = last;
  out.play_doubtful = play_doubtful;
  out.instrument = instrument;
  return out;
}

void keep_sounding_shifts(const std::shared_ptr<const Pages>& pages) {
  if (!pages) return;
  spe::StaffShifts shifts = sounding_shifts_of(*pages);
  KeptShifts& k = kept_shifts();
  const std::lock_guard lock(k.turn);
  k.of = pages;
  k.shifts = std::move(shifts);
}

std::variant<ScorePlayback, Unplayable> score_playback_voiced(
    const Pages& pages, std::uint64_t first_bar, std::optional<std::uint64_t> last_bar,
    const std::vector<score_patch::ScorePatch>& patches, PlaybackInstrument instrument, std::uint16_t base_bpm,
    float speed, bool play_doubtful, const std::optional<voice_playback::VoiceSolo>& solo) {
  return score_playback_voiced_named(pages, first_bar, last_bar, patches, instrument, base_bpm, speed, play_doubtful,
                                     solo, false);
}

std::optional<std::uint64_t> first_bar_on_page(const Pages& pages, std::uint64_t page) {
  const auto index = score_reader::patch_engine::BarIndex::of(pages);
  std::optional<std::uint64_t> best;
  std::optional<std::size_t> on;
  for (const auto& r : index.refs) {
    if (r.page < page) continue;
    if (!on || r.page < *on) {
      on = r.page;
      best = r.number;
    } else if (r.page == *on && r.number < *best) {
      best = r.number;
    }
  }
  return best;
}

bool is_score_playable(const Pages& pages) {
  for (const nt::PageNotation& p : pages)
    for (const nt::Measure& m : p.measures) {
      if (m.partial) return true;
      if (const nt::MeasureMusic* music = nt::reading_of(m.music); music && !music->notes.empty()) return true;
    }
  return false;
}

std::optional<double> printed_tempo(const Pages& pages) {
  // The mark over the earliest bar, whatever order the page lists its marks in.
  const auto tempi = printed_tempi(pages, bar_numbers(score_reader::patch_engine::BarIndex::of(pages)));
  if (!tempi.empty()) return tempi.front().qpm;
  for (const auto& page : pages)
    for (const auto& t : page.tempos)
      if (t.metronome) {
        const score_reader::musicxml::Metronome m{std::string(t.metronome->unit.view()), t.metronome->dots,
                                                  t.metronome->per_minute};
        if (auto q = score_reader::musicxml::quarters_per_minute(m)) return q;
      }
  return std::nullopt;
}

}  // namespace shared::score_playback
