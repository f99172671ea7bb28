#include "shared/src/score_patch_engine/passage.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "base/src/freed_memory.hpp"
#include "score_reader/src/patch_engine/bar_fixes.hpp"
#include "shared/src/hidden_bars/voiced.hpp"

namespace shared::score_patch_engine {

namespace nt = score_reader::notation;
namespace hd = score_reader::hidden;
namespace pe = score_reader::patch_engine;
using score_reader::Frac;

namespace {

struct Run {
  std::vector<std::pair<std::uint64_t, std::uint8_t>> held;
  std::size_t page = 0;
  std::uint64_t system = 0;
  std::size_t first_bar = 0;
  float x0 = 0, top = 0, x1 = 0, bottom = 0;
};

void add_held(Run& run, const nt::Measure& m) {
  const nt::MeasureMusic* music = nt::reading_of(m.music);
  if (!music && m.partial) music = &*m.partial;
  if (!music) return;
  for (const auto& h : music->held) run.held.emplace_back(m.staff, h.midi);
}

// Sorts `items` from `from` on stably, one run at a time (`starts`: where each run begins), when
// every run's items come after the run before's, as a passage's runs of bars do: each sort's buffer
// is a run's, not half of a long score's notes. Where a run reaches back before the one before it,
// the whole stretch is sorted again, which gives the same order, equal items being in their first
// order still.
template <class T, class Less>
void stable_sort_by_runs(std::vector<T>& items, std::size_t from, const std::vector<std::size_t>& starts, Less less) {
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : items.size();
    std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                     items.begin() + static_cast<std::ptrdiff_t>(end), less);
  }
  const auto begin = items.begin() + static_cast<std::ptrdiff_t>(from);
  if (!std::is_sorted(begin, items.end(), less)) std::stable_sort(begin, items.end(), less);
}

std::uint8_t shifted(const StaffShifts& shifts, std::size_t page, std::uint64_t staff, std::uint8_t midi) {
  const auto it = shifts.find({page, static_cast<std::size_t>(staff)});
  if (it == shifts.end()) return midi;
  return static_cast<std::uint8_t>(std::clamp<int32_t>(int32_t(midi) + it->second, 0, 127));
}

// The systems bars `first` to `last` stand in, in page order, each with the notes held into its
// first bar.
std::vector<Run> runs_of(const Pages& pages, const pe::BarIndex& bars, std::size_t first, std::size_t last) {
  std::vector<Run> runs;
  for (std::size_t k = first; k <= last && first <= last; ++k) {
    for (const pe::BarRef& b : bars.locate(k)) {
      if (b.page >= pages.size()) continue;
      const nt::PageNotation& page = pages[b.page];
      if (b.measure >= page.measures.size() || b.staff >= page.staves.size()) continue;
      const nt::Measure& m = page.measures[b.measure];
      const std::uint64_t system = page.staves[b.staff].system;
      if (!runs.empty() && runs.back().page == b.page && runs.back().system == system) {
        Run& run = runs.back();
        run.x0 = std::min(run.x0, m.x0);
        run.x1 = std::max(run.x1, m.x1);
        if (run.first_bar == k) add_held(run, m);
        continue;
      }
      Run run;
      run.page = b.page;
      run.system = system;
      run.first_bar = k;
      run.x0 = m.x0;
      run.x1 = m.x1;
      run.top = std::numeric_limits<float>::max();
      run.bottom = std::numeric_limits<float>::lowest();
      for (const nt::Staff& s : page.staves)
        if (s.system == system) {
          run.top = std::min(run.top, s.top);
          run.bottom = std::max(run.bottom, s.bottom);
        }
      add_held(run, m);
      runs.push_back(std::move(run));
    }
  }
  return runs;
}

// At least as many notes as the runs can make (each bar's own notes, held notes and grace notes,
// and the notes added to its page), unless a fix adds more than that: what the list of a long
// passage's notes is made at, which otherwise doubles past its size while it is filled.
std::size_t notes_at_most(const Pages& pages, const SpanRequest& r, const std::vector<Run>& runs) {
  const auto of = [](const nt::MeasureMusic& m) { return m.notes.size() + m.held.size() + m.graces.size(); };
  std::size_t n = 0;
  for (const Run& run : runs) {
    const nt::PageNotation& page = pages[run.page];
    for (const nt::Measure& m : page.measures) {
      if (m.staff >= page.staves.size() || page.staves[m.staff].system != run.system) continue;
      if (m.x1 < run.x0 || m.x0 > run.x1) continue;
      std::size_t most = m.by_eye.size();
      if (const nt::MeasureMusic* music = nt::reading_of(m.music)) most = std::max(most, of(*music));
      if (m.partial) most = std::max(most, of(*m.partial));
      n += most;
    }
    for (const auto& a : r.added) n += a.page == run.page ? 1 : 0;
  }
  return n;
}

// Makes the passage's lists at the most `notes` can fill (a moment has a note at least), once:
// grown by doubling, a long score's would stand at up to twice their size, with the smaller lists
// they were copied from beside them. Room reserved and never filled takes no memory in use.
void reserve_for(SpanMusic& out, std::size_t notes) {
  // What finding the played stretches freed (the bars' signs, the played order) goes back first:
  // freed among blocks in use its pages would stay counted beside the lists written next.
  if (notes >= kLongPassageNotes) base::give_back_freed_memory();
  out.notes.reserve(notes);
  out.trail.reserve(notes);
  out.trail_midis.reserve(notes);
}

// Adds the music of the runs to `out` (the passage so far), its onsets from the runs' own start,
// and the bars let through unverified to `unverified`; `length` is the runs' length. What the
// runs add is sorted among itself.
std::optional<nt::Unplayable> add_runs(const Pages& pages, const SpanRequest& r, const StaffShifts& shifts,
                                       const std::vector<Run>& runs, SpanMusic& out, Frac& length,
                                       std::vector<hd::UnverifiedBar>& unverified) {
  const std::size_t notes_before = out.notes.size(), trail_before = out.trail.size();
  Frac offset{0, 1};
  // The trail's point at each onset that notes still to come may have, by its index, and the
  // notes that may still end where a run starts (in order, a superset: a note's end only grows),
  // so that neither a tied note nor a note's point is looked for through everything gathered.
  std::unordered_map<double, std::size_t> point_at;
  std::vector<std::size_t> open;
  std::vector<std::size_t> note_runs, trail_runs;  // where each run's notes and points begin
  const auto ends_at = [&](const hd::HiddenNote& c, Frac at) { return Frac::compare(c.onset + c.dur, at) == 0; };
  for (const Run& run : runs) {
    auto heard = hd::hidden_music_with_tolerance(pages[run.page], {run.x0, run.top, run.x1, run.bottom}, r.tolerance);
    if (const auto* why = std::get_if<nt::Unplayable>(&heard)) return *why;
    auto& music = std::get<hd::HiddenMusic>(heard);
    pe::apply_fixes(run.page, pages[run.page], music, r.edits, r.added);
    slur::apply_slurs(run.page, music, r.slurs);
    const std::size_t first_of_run = out.notes.size();
    note_runs.push_back(first_of_run);
    trail_runs.push_back(out.trail.size());
    for (hd::HiddenNote n : music.notes) {
      const auto key = std::make_pair(std::uint64_t{n.staff}, n.midi);
      const bool held = n.onset.num == 0 && std::find(run.held.begin(), run.held.end(), key) != run.held.end();
      if (held) {
        const std::uint8_t sounding = shifted(shifts, run.page, n.staff, n.midi);
        // The latest note of that pitch ending here: among the open ones and this run's own.
        hd::HiddenNote* tied = nullptr;
        for (std::size_t k = out.notes.size(); k-- > first_of_run && !tied;)
          if (out.notes[k].midi == sounding && ends_at(out.notes[k], offset)) tied = &out.notes[k];
        for (auto k = open.rbegin(); k != open.rend() && !tied; ++k)
          if (out.notes[*k].midi == sounding && ends_at(out.notes[*k], offset)) tied = &out.notes[*k];
        if (tied) {
          tied->dur = tied->dur + n.dur;
          continue;
        }
      }
      n.onset = offset + n.onset;
      const double at = n.onset.to_double();
      const auto [point_of, fresh] = point_at.try_emplace(at, out.trail.size());
      if (!fresh) {
        TrailPoint& point = out.trail[point_of->second];
        const float count = float(point.count);
        point.head = {(point.head.first * count + n.x) / (count + 1), (point.head.second * count + n.y) / (count + 1)};
        point.y_range = {std::min(point.y_range.first, n.y), std::max(point.y_range.second, n.y)};
        // A moment's notes come one after another, so its pitches are the last ones written and
        // grow in place; when another moment's came between, its pitches move to the end first.
        if (point.first + point.count != out.trail_midis.size()) {
          const std::uint32_t from = point.first;
          point.first = static_cast<std::uint32_t>(out.trail_midis.size());
          for (std::uint32_t i = 0; i < point.count; ++i) out.trail_midis.push_back(out.trail_midis[from + i]);
        }
        out.trail_midis.push_back(n.midi);
        ++point.count;
      } else {
        out.trail.push_back({at,
                             static_cast<std::uint32_t>(run.page),
                             static_cast<std::uint32_t>(out.trail_midis.size()),
                             1,
                             {n.x, n.y},
                             {n.y, n.y}});
        out.trail_midis.push_back(n.midi);
      }
      n.midi = shifted(shifts, run.page, n.staff, n.midi);
      n.page = run.page;
      out.notes.push_back(std::move(n));
    }
    offset = offset + music.length;
    // The later runs' notes start at or after here: only the points from here on can take them.
    // The index so holds about one run's points, not the whole score's.
    std::erase_if(point_at, [at = offset.to_double()](const auto& p) { return p.first < at; });
    std::vector<std::size_t> still;
    for (const std::size_t k : open)
      if (Frac::compare(out.notes[k].onset + out.notes[k].dur, offset) >= 0) still.push_back(k);
    for (std::size_t k = first_of_run; k < out.notes.size(); ++k)
      if (Frac::compare(out.notes[k].onset + out.notes[k].dur, offset) >= 0) still.push_back(k);
    open = std::move(still);
    for (auto u : music.unverified) {
      u.page = run.page;
      unverified.push_back(u);
    }
  }
  if (out.notes.size() == notes_before && offset.num == 0) return nt::Unplayable::Empty;
  stable_sort_by_runs(out.notes, notes_before, note_runs, [](const hd::HiddenNote& a, const hd::HiddenNote& b) {
    const auto c = Frac::compare(a.onset, b.onset);
    return c != 0 ? c < 0 : a.midi < b.midi;
  });
  stable_sort_by_runs(out.trail, trail_before, trail_runs,
                      [](const TrailPoint& a, const TrailPoint& b) { return std::strong_order(a.at, b.at) < 0; });
  length = offset;
  return std::nullopt;
}

}  // namespace

SpanResult span_music_sounding(const Pages& pages, const pe::BarIndex& bars, const SpanRequest& r,
                               const StaffShifts& shifts) {
  const std::vector<Run> runs = runs_of(pages, bars, r.first, r.last);
  SpanMusic out;
  reserve_for(out, notes_at_most(pages, r, runs));
  if (const auto why = add_runs(pages, r, shifts, runs, out, out.length, out.unverified)) return *why;
  return out;
}

SpanResult span_music(const Pages& pages, const pe::BarIndex& bars, const SpanRequest& r) {
  return span_music_sounding(pages, bars, r, {});
}

SpanResult played_music_sounding(const Pages& pages, const pe::BarIndex& bars, const SpanRequest& r,
                                 const StaffShifts& shifts) {
  const auto played = bars.played_runs(pages, r.first, r.last);
  if (played.size() == 1) return span_music_sounding(pages, bars, r, shifts);
  // Every played stretch's systems first: the list of notes is made once, at the most they can
  // make, and each stretch's music goes straight into it.
  std::vector<std::vector<Run>> stretches;
  stretches.reserve(played.size());
  std::size_t most = 0;
  for (const auto& [first, last] : played) {
    stretches.push_back(runs_of(pages, bars, first, last));
    most += notes_at_most(pages, r, stretches.back());
  }
  SpanMusic out;
  reserve_for(out, most);
  Frac offset{0, 1};
  std::vector<hd::UnverifiedBar> unverified;
  for (const std::vector<Run>& runs : stretches) {
    const std::size_t notes_before = out.notes.size(), trail_before = out.trail.size(),
                      midis_before = out.trail_midis.size();
    Frac length{0, 1};
    unverified.clear();
    if (const auto why = add_runs(pages, r, shifts, runs, out, length, unverified)) {
      if (*why != nt::Unplayable::Empty) return *why;
      // A stretch with nothing to play leaves nothing behind, not even the part of it made.
      out.notes.erase(out.notes.begin() + static_cast<std::ptrdiff_t>(notes_before), out.notes.end());
      out.trail.erase(out.trail.begin() + static_cast<std::ptrdiff_t>(trail_before), out.trail.end());
      out.trail_midis.erase(out.trail_midis.begin() + static_cast<std::ptrdiff_t>(midis_before), out.trail_midis.end());
      continue;
    }
    for (auto n = out.notes.begin() + static_cast<std::ptrdiff_t>(notes_before); n != out.notes.end(); ++n)
      n->onset = n->onset + offset;
    for (auto t = out.trail.begin() + static_cast<std::ptrdiff_t>(trail_before); t != out.trail.end(); ++t)
      t->at += offset.to_double();
    for (const auto& u : unverified)
      if (std::find(out.unverified.begin(), out.unverified.end(), u) == out.unverified.end())
        out.unverified.push_back(u);
    offset = offset + length;
  }
  if (out.notes.empty() && offset.num == 0) return nt::Unplayable::Empty;
  out.length = offset;
  return out;
}

namespace passage {

namespace {

SpanRequest request_of(const Pages& pages, const std::vector<ScorePatch>& patches, std::size_t first, std::size_t last,
                       bool with_slurs) {
  SpanRequest r;
  auto fixes = page_fixes(pages, patches);
  r.edits = std::move(fixes.pitch_edits);
  r.added = std::move(fixes.added_notes);
  if (with_slurs) r.slurs = slur::page_slurs(pages, patches);
  r.first = first;
  r.last = last;
  // Doubtful bars are heard from what could be read of them, as the fixer plays them.
  r.tolerance = 2;
  return r;
}

bool at_head(const hd::HiddenNote& n, float x, float y) {
  return std::fabs(n.x - x) < 1e-4f && std::fabs(n.y - y) < 1e-4f;
}

std::vector<hd::HiddenNote> bar_notes(const Pages& pages, const pe::BarIndex& bars, std::size_t number,
                                      const std::vector<ScorePatch>& patches) {
  auto r = request_of(pages, patches, number, number, false);
  for (auto& e : r.edits) e.moved_to.reset();
  auto got = span_music(pages, bars, r);
  if (auto* m = std::get_if<SpanMusic>(&got)) return std::move(m->notes);
  return {};
}

}  // namespace

std::vector<shared::audition::DialKeyframe> SpanPassage::dial_frames(std::uint16_t bpm,
                                                                     shared::note_name::NoteNameFormat format) const {
  const double per_whole = 240.0 / std::max<std::uint16_t>(bpm, 1);
  std::vector<shared::audition::DialKeyframe> out;
  for (std::size_t i = 0; i < trail.size(); ++i) {
    const DialPoint& p = trail[i];
    shared::audition::DialKeyframe k;
    k.t_secs = float(p.at * per_whole);
    k.end_secs = float(i + 1 < trail.size() ? trail[i + 1].at * per_whole : length * per_whole);
    auto midis = p.midis;
    std::sort(midis.begin(), midis.end());
    midis.erase(std::unique(midis.begin(), midis.end()), midis.end());
    for (std::uint8_t m : midis)
      k.names.push_back(
          shared::note_name::format_midi_pitch(m, format == shared::note_name::NoteNameFormat::Solfege, true));
    k.x = p.x;
    k.y = p.y;
    k.y_top = p.y_top;
    k.y_bottom = p.y_bottom;
    k.band_top = p.y_top;
    k.band_bottom = p.y_bottom;
    out.push_back(std::move(k));
  }
  return out;
}

std::optional<hd::HiddenNote> head_note(const Pages& pages, const pe::BarIndex& bars, std::size_t number,
                                        const std::vector<ScorePatch>& patches, float x, float y) {
  for (const auto& n : bar_notes(pages, bars, number, patches))
    if (at_head(n, x, y)) return n;
  return std::nullopt;
}

bool bar_overruns(const Pages& pages, const pe::BarIndex& bars, std::size_t number,
                  const std::vector<ScorePatch>& patches) {
  auto r = request_of(pages, patches, number, number, false);
  for (auto& e : r.edits) e.moved_to.reset();
  auto got = span_music(pages, bars, r);
  const auto* m = std::get_if<SpanMusic>(&got);
  if (!m) return false;
  return std::any_of(m->notes.begin(), m->notes.end(),
                     [&](const hd::HiddenNote& n) { return Frac::compare(n.onset + n.dur, m->length) > 0; });
}

std::optional<LengthTry> length_try(const Pages& pages, const pe::BarIndex& bars, const pe::BarRef& target,
                                    std::uint32_t num, std::uint32_t den, const std::vector<ScorePatch>& patches,
                                    const std::string& id, float x, float y) {
  auto kept = patches;
  std::erase_if(kept, [&](const ScorePatch& p) {
    return std::holds_alternative<score_patch::SetLength>(p.operation) && p.head_center &&
           (*p.head_center)[0] == x && (*p.head_center)[1] == y;
  });
  const auto note = head_note(pages, bars, target.number, kept, x, y);
  if (!note || target.page >= pages.size() || target.page >= 65536) return std::nullopt;
  const auto& page = pages[target.page];
  if (target.staff >= page.staves.size()) return std::nullopt;
  const auto& staff = page.staves[target.staff];
  LengthTry t;
  ScorePatch& p = t.patch;
  p.patch_id = id;
  p.page_index = static_cast<std::uint16_t>(target.page);
  p.measure_index = target.measure;
  p.bar_number = target.number;
  p.bounding_box = {x, y, 0, 0};
  p.operation = score_patch::SetLength{{num, den}};
  p.glyph_type = score_patch::NoteHeadBlack{};
  p.staff_top = staff.top;
  p.staff_space = (staff.bottom - staff.top) / 4;
  p.head_center = std::array<float, 2>{x, y};
  p.glyph_origin = {x, y};
  kept.push_back(p);
  t.overruns = bar_overruns(pages, bars, target.number, kept);
  t.unchanged = note->dur.num == num && note->dur.den == den;
  return t;
}

std::optional<NextHead> next_head(const Pages& pages, const pe::BarIndex& bars, std::size_t number,
                                  const std::vector<ScorePatch>& patches, float x, float y) {
  for (std::size_t bar = number; bar >= 1 && bar <= bars.count; ++bar) {
    const auto notes = bar_notes(pages, bars, bar, patches);
    const hd::HiddenNote* next = nullptr;
    if (bar == number) {
      std::optional<std::size_t> at;
      for (std::size_t i = notes.size(); i-- > 0;)
        if (at_head(notes[i], x, y)) {
          at = i;
          break;
        }
      if (at) {
        if (*at + 1 < notes.size()) next = &notes[*at + 1];
      } else {
        for (const auto& n : notes)
          if (n.x > x + 1e-4f) {
            next = &n;
            break;
          }
      }
    } else if (!notes.empty()) {
      next = &notes.front();
    }
    if (!next) continue;
    if (bars.locate(bar).empty()) return std::nullopt;
    return NextHead{bar, static_cast<std::size_t>(next->page), next->x, next->y};
  }
  return std::nullopt;
}

std::variant<SpanPassage, nt::Unplayable> span_passage(const Pages& pages, const pe::BarIndex& bars, std::size_t,
                                                       std::size_t first, std::size_t last,
                                                       const std::vector<ScorePatch>& patches,
                                                       std::uint32_t instrument) {
  auto got = span_music(pages, bars, request_of(pages, patches, first, last, true));
  if (const auto* why = std::get_if<nt::Unplayable>(&got)) return *why;
  const auto& m = std::get<SpanMusic>(got);
  SpanPassage p;
  p.notes = shared::hidden_bars::voiced(m.notes, (instrument & 0xFF) != 0);
  for (const TrailPoint& t : m.trail) {
    const auto midis = m.midis(t);
    p.trail.push_back(
        {{midis.begin(), midis.end()}, t.at, t.page, t.head.first, t.head.second, t.y_range.first, t.y_range.second});
  }
  p.length = m.length.to_double();
  return p;
}

std::optional<SpanPassage> head_passage(const Pages& pages, const pe::BarIndex& bars, std::size_t number,
                                        std::size_t page, const std::vector<ScorePatch>& patches,
                                        std::uint32_t instrument, float x, float y) {
  // The dial stands where the head is drawn now.
  float dial_y = y;
  for (const ScorePatch& p : patches)
    if (p.page_index == page && p.head_center && std::fabs((*p.head_center)[0] - x) < 1e-4f &&
        std::fabs((*p.head_center)[1] - y) < 1e-4f && moved_steps(p) != 0)
      dial_y = p.glyph_origin[1];
  for (const auto& n : bar_notes(pages, bars, number, patches)) {
    if (!at_head(n, x, y)) continue;
    const Frac dur = Frac::compare(n.dur, Frac{1, 4}) < 0 ? Frac{1, 4} : n.dur;
    hd::HiddenNote one = n;
    one.onset = {0, 1};
    one.dur = dur;
    one.ornament.reset();
    one.slur_in = one.slur_out = false;
    SpanPassage out;
    out.notes = shared::hidden_bars::voiced({one}, (instrument & 0xFF) != 0);
    out.trail.push_back({{n.midi}, 0, page, x, dial_y, dial_y, dial_y});
    out.length = dur.to_double();
    return out;
  }
  return std::nullopt;
}

}  // namespace passage

}  // namespace shared::score_patch_engine
