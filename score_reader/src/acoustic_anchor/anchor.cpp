/*
 * Turns page readings into a time line of pitches measured in quarter notes. Bars are taken in
 * played order: each bar's notes are appended to a growing event list at a running time t, and t
 * then advances by that bar's length. Durations are filled in only once a run is complete, since
 * an event lasts until the next one starts. One entry point follows the order from a given bar to
 * its end; the others cut it into runs of bars on chosen pages or systems.
 */
#include "score_reader/src/acoustic_anchor/anchor.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/staff_reading/graces.hpp"

namespace score_reader::acoustic_anchor {
namespace {

// Fractions count whole notes, so 3/8 gives 4.0 * 3 / 8 = 1.5 quarters.
double quarters(Frac f) { return 4.0 * double(f.num) / double(f.den); }

// Bar lengths along one walk: a bar without a length lasts as long as the one before it, the
// first such bar three quarters.
struct Walk {
  double previous = 3.0;
  // Updates previous as it goes, so it has to be called once per bar, in played order. Bars of 4
  // quarters, no length and 2 quarters give 4, 4, 2.
  double length_of(const PageNotation& page, const SystemBar& bar) {
    if (auto l = bar.length(page)) previous = quarters(*l);
    return previous;
  }
};

bool contains(const std::vector<std::uint64_t>& list, std::uint64_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Needs the events in time order. Starts 0, 1, 3 with end 4 give durations 1, 2, 1; rests and
// silent bars make no event, so they lengthen the one before them.
void set_durations(std::vector<AnchorEvent>& events, double end) {
  for (std::size_t i = 0; i < events.size(); ++i)
    events[i].duration = (i + 1 < events.size() ? events[i + 1].time : end) - events[i].time;
}

}  // namespace

void bar_events(const std::vector<notation::Measure>& measures, const SystemBar& bar, std::vector<AnchorEvent>& events,
                double start) {
  std::vector<std::pair<double, AnchorNote>> entries;
  for (std::uint64_t m : bar.measures) {
    if (m >= measures.size()) continue;
    const notation::Measure& measure = measures[m];
    const notation::MeasureMusic* music = notation::reading_of(measure.music);
    // A measure without a full reading still contributes the notes of its partial one. With
    // neither, this staff adds nothing, but the callers still advance time by the bar.
    if (!music && measure.partial) music = &*measure.partial;
    if (!music) continue;
    const bool treble = measure.clef == symbols::Clef::G;
    const auto played = staff_reading::played(*music);
    for (const notation::NoteEvent& n : played.notes)
      entries.push_back({start + 4.0 * n.onset.to_double(), AnchorNote{treble, n.midi}});
    for (const auto& [n, head] : played.graces)
      entries.push_back({start + 4.0 * n.onset.to_double(), AnchorNote{treble, n.midi}});
  }
  // Measures are gathered one after another, so their notes must be interleaved by time before
  // merging, which looks only at the newest event. Equal times rank by pitch.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const auto ta = std::strong_order(a.first, b.first);
    if (ta != 0) return ta < 0;
    return a.second.midi < b.second.midi;
  });
  for (const auto& [time, note] : entries) {
    if (!events.empty()) {
      AnchorEvent& last = events.back();
      // Starts within 1e-6 quarters count as one. Page, system and bar must match too, so the
      // first notes of a bar never join an event of a different written bar.
      if (std::fabs(last.time - time) <= 1e-6 && last.page == bar.page && last.system == bar.system &&
          last.bar == bar.bar) {
        // A pitch found on two staves is kept once, with the treble flag of the entry that sorted
        // first.
        const bool held = std::any_of(last.notes.begin(), last.notes.end(),
                                      [midi = note.midi](const AnchorNote& n) { return n.midi == midi; });
        if (!held) last.notes.push_back(note);
        continue;
      }
    }
    events.push_back({{note}, time, 0.0, bar.page, bar.system, bar.bar, false});
  }
}

std::optional<std::pair<AnchorSegment, BarTimes>> play_run_from(const std::vector<PageNotation>& pages,
                                                                std::uint64_t written) {
  const auto bars = play_order::written_bars(pages);
  const auto order = movements::played_order(pages, bars);
  // A bar inside a repeat occurs more than once in the order. The run starts at its first pass, so
  // later passes are part of the run.
  const auto first = std::find(order.bars.begin(), order.bars.end(), written);
  if (first == order.bars.end()) return std::nullopt;
  AnchorSegment segment;
  BarTimes times;
  Walk walk;
  double t = 0;
  for (auto it = first; it != order.bars.end(); ++it) {
    const SystemBar& bar = bars[*it];
    const PageNotation& page = pages[bar.page];
    // Recorded before t advances, and also for bars that yield no events.
    times.push_back({t, BarRef::of(bar)});
    bar_events(page.measures, bar, segment.events, t);
    t += walk.length_of(page, bar);
  }
  set_durations(segment.events, t);
  segment.next = Next::Ends;
  segment.length = t;
  return std::pair{std::move(segment), std::move(times)};
}

std::vector<AnchorSegment> anchor_segments(const std::vector<PageNotation>& pages, const std::vector<SystemBar>& bars,
                                           const std::function<bool(const SystemBar&)>& belongs,
                                           const std::vector<std::uint64_t>& page_list) {
  const auto order = movements::played_order(pages, bars);
  std::vector<AnchorSegment> out;
  std::size_t i = 0;
  const std::size_t n = order.bars.size();
  while (i < n) {
    if (!belongs(bars[order.bars[i]])) {
      ++i;
      continue;
    }
    AnchorSegment segment;
    Walk walk;
    double t = 0;
    while (i < n && belongs(bars[order.bars[i]])) {
      const SystemBar& bar = bars[order.bars[i]];
      const PageNotation& page = pages[bar.page];
      bar_events(page.measures, bar, segment.events, t);
      t += walk.length_of(page, bar);
      ++i;
    }
    // i now stands on the first bar outside the run. A jump from these bars to another system of a
    // listed page gives Stays; a bar on an unlisted page gives Leaves.
    if (i < n) {
      const std::uint64_t p = bars[order.bars[i]].page;
      segment.next = contains(page_list, p) ? Next::Stays : Next::Leaves;
      segment.next_page = p;
    } else {
      segment.next = Next::Ends;
    }
    set_durations(segment.events, t);
    if (!segment.events.empty()) {
      const AnchorEvent last = segment.events.back();
      // Goes backwards and stops at the first event of another system, so an earlier visit to the
      // same system, with others played in between, stays unmarked.
      for (auto e = segment.events.rbegin(); e != segment.events.rend(); ++e) {
        if (e->page != last.page || e->system != last.system) break;
        e->last_system = true;
      }
    }
    segment.length = t;
    out.push_back(std::move(segment));
  }
  return out;
}

PageTurnAnchors stand_anchor_sequence(const std::vector<PageNotation>& pages, const std::vector<std::uint64_t>& stand) {
  const auto bars = play_order::written_bars(pages);
  PageTurnAnchors out;
  out.segments = anchor_segments(
      pages, bars, [&](const SystemBar& b) { return contains(stand, b.page); }, stand);
  // The highest page number on the stand, whatever order the list has; an empty stand gives page 0
  // and no segments.
  out.page = stand.empty() ? 0 : *std::max_element(stand.begin(), stand.end());
  return out;
}

PageTurnAnchors page_turn_anchor_sequence(const std::vector<PageNotation>& pages, std::uint64_t turn) {
  const auto bars = play_order::written_bars(pages);
  std::vector<std::uint64_t> systems;
  for (const SystemBar& b : bars)
    if (b.page == turn) systems.push_back(b.system);
  std::sort(systems.begin(), systems.end());
  systems.erase(std::unique(systems.begin(), systems.end()), systems.end());
  // There was one entry per bar, so sorting and removing duplicates had to come first. Systems 0,
  // 1, 2, 3 leave 2 and 3; a page with one system keeps it.
  if (systems.size() > 2) systems.erase(systems.begin(), systems.end() - 2);
  PageTurnAnchors out;
  out.page = turn;
  if (systems.empty()) return out;
  out.segments = anchor_segments(
      pages, bars, [&](const SystemBar& b) { return b.page == turn && contains(systems, b.system); }, {turn});
  return out;
}

}  // namespace score_reader::acoustic_anchor
