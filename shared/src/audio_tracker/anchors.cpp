/*
 * Turns score_reader's anchors into the note sequences the followers listen for. The builders
 * differ in which anchors they ask for (the end of a page, the whole stand, or a run from one bar)
 * and share to_tracker, which converts segments and events for the instrument. Bars are numbered
 * by their place in the written order, while lead_beats and notes_found walk the played order. The
 * lead values are paired with the segments by index, so both must list the passes through a page's
 * end in the same order.
 */
#include "shared/src/audio_tracker/anchors.hpp"

#include <algorithm>
#include <array>

#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/play_order/play_order.hpp"

namespace shared::audio_tracker::anchors {

namespace aa = score_reader::acoustic_anchor;
namespace po = score_reader::play_order;

namespace {

std::vector<po::BarRef> bar_refs(const std::vector<PageNotation>& pages) {
  std::vector<po::BarRef> refs;
  for (const po::SystemBar& b : po::written_bars(pages)) refs.push_back(po::BarRef::of(b));
  return refs;
}

// Numbers count from 1, which leaves 0 free to mean that the bar was not found.
std::uint64_t bar_number(const std::vector<po::BarRef>& refs, const po::BarRef& ref) {
  const auto it = std::find(refs.begin(), refs.end(), ref);
  return it == refs.end() ? 0 : static_cast<std::uint64_t>(it - refs.begin()) + 1;
}

ScoreEvent event_of(const aa::AnchorEvent& a, const std::vector<po::BarRef>& refs, std::uint8_t instrument) {
  ScoreEvent e;
  for (const aa::AnchorNote& n : a.notes) {
    int midi = n.midi;
    // Only treble notes move: 64 becomes 52 on guitar. The limit at 0 keeps a very low note from
    // wrapping round in the cast to eight bits.
    if (n.treble && instrument == kGuitar) midi = std::max(0, midi - 12);
    e.notes.push_back(static_cast<std::uint8_t>(midi));
  }
  // Sorting comes after the octave shift and before unique, which removes only neighbours. The
  // shift can make notes coincide: a treble 64 and another staff's 52 both end as 52.
  std::sort(e.notes.begin(), e.notes.end());
  e.notes.erase(std::unique(e.notes.begin(), e.notes.end()), e.notes.end());
  e.beat = a.time;
  e.span = a.duration;
  e.in_last_system = a.last_system;
  e.bar = bar_number(refs, po::BarRef{a.page, a.system, a.bar});
  return e;
}

SegmentExit exit_of(aa::Next n) {
  switch (n) {
    case aa::Next::Leaves: return SegmentExit::LeavesPages;
    case aa::Next::Stays: return SegmentExit::ReturnsToPages;
    case aa::Next::Ends: break;
  }
  return SegmentExit::EndOfOrder;
}

ScoreSegment segment_of(const aa::AnchorSegment& a, const std::vector<po::BarRef>& refs, double lead,
                        std::uint8_t instrument) {
  ScoreSegment s;
  s.exit = exit_of(a.next);
  s.next_page = a.next_page;
  s.total_beats = a.length;
  s.lead_beats = lead;
  for (const aa::AnchorEvent& e : a.events) s.events.push_back(event_of(e, refs, instrument));
  return s;
}

}  // namespace

TrackerScore to_tracker(const std::vector<PageNotation>& pages, const aa::PageTurnAnchors& anchors,
                        const std::vector<double>& lead, std::uint8_t instrument) {
  const auto refs = bar_refs(pages);
  TrackerScore out;
  out.page = anchors.page;
  // Segments beyond the end of `lead` get 0, so callers without lead times can pass an empty list.
  for (std::size_t i = 0; i < anchors.segments.size(); ++i)
    out.segments.push_back(segment_of(anchors.segments[i], refs, i < lead.size() ? lead[i] : 0.0, instrument));
  return out;
}

// Gives one value for each time the played order enters the page's last two systems: the beats
// played on the page's earlier systems just before.
std::vector<double> lead_beats(const std::vector<PageNotation>& pages, std::uint64_t page) {
  const auto bars = po::written_bars(pages);
  std::vector<std::uint64_t> systems;
  for (const po::SystemBar& b : bars)
    if (b.page == page) systems.push_back(b.system);
  std::sort(systems.begin(), systems.end());
  systems.erase(std::unique(systems.begin(), systems.end()), systems.end());
  // The list is ascending, so this keeps the two highest systems; a page with one or two keeps
  // them all.
  if (systems.size() > 2) systems.erase(systems.begin(), systems.end() - 2);
  std::vector<double> lead;
  double sum = 0;
  bool inside = false;
  for (std::uint64_t index : score_reader::movements::played_order(pages, bars).bars) {
    const po::SystemBar& b = bars[index];
    // A bar on another page breaks the run, so beats from an earlier visit don't count toward the
    // next entry.
    if (b.page != page) {
      inside = false;
      sum = 0;
    } else if (std::find(systems.begin(), systems.end(), b.system) != systems.end()) {
      // Only the first bar inside records a value; the bars that follow it belong to the same
      // entry.
      if (!inside) lead.push_back(sum);
      inside = true;
      sum = 0;
    } else {
      const auto length = b.length(pages[b.page]);
      // Converts a fraction of a whole note to quarter beats: 3/4 gives 3. A bar of unknown length
      // also counts as 3.
      sum += length ? 4.0 * static_cast<double>(length->num) / static_cast<double>(length->den) : 3.0;
      inside = false;
    }
  }
  return lead;
}

TrackerScore tracker_score(const std::vector<PageNotation>& pages, std::uint64_t page, std::uint8_t instrument) {
  return to_tracker(pages, aa::page_turn_anchor_sequence(pages, page), lead_beats(pages, page), instrument);
}

TrackerScore stand_score(const std::vector<PageNotation>& pages, const std::vector<std::uint64_t>& stand,
                         std::uint8_t instrument) {
  return to_tracker(pages, aa::stand_anchor_sequence(pages, stand), {}, instrument);
}

NotesFound notes_found(const std::vector<PageNotation>& pages) {
  const auto bars = po::written_bars(pages);
  // Each page's last two systems, the later first.
  std::vector<std::array<std::optional<std::uint64_t>, 2>> last(pages.size());
  for (const po::SystemBar& b : bars) {
    if (b.page >= last.size()) continue;
    auto& two = last[b.page];
    // Without this check a system's second bar could put the same system in both places. Systems
    // 0, 1, 2 in turn leave {0}, {1, 0}, {2, 1}.
    if (two[0] == b.system || two[1] == b.system) continue;
    if (!two[0] || b.system > *two[0]) {
      two[1] = two[0];
      two[0] = b.system;
    } else if (!two[1] || b.system > *two[1]) {
      two[1] = b.system;
    }
  }
  NotesFound found;
  std::vector<bool> seen(bars.size(), false);
  std::vector<aa::AnchorEvent> events;
  for (std::uint64_t index : score_reader::movements::played_order(pages, bars).bars) {
    // A bar that the order plays again is looked at once, since its notes would give the same
    // answer.
    if (index >= bars.size() || seen[index]) continue;
    seen[index] = true;
    const po::SystemBar& b = bars[index];
    if (b.page >= pages.size()) continue;
    // The buffer is reused, so it is emptied first; the test below must speak for this bar alone.
    events.clear();
    aa::bar_events(pages[b.page].measures, b, events, 0.0);
    if (events.empty()) continue;
    found.anywhere = true;
    if (last[b.page][0] == b.system || last[b.page][1] == b.system) found.page_end = true;
    // page_end is set only after `anywhere`, so both answers are settled here.
    if (found.page_end) break;
  }
  return found;
}

std::optional<CuedScore> cued_score(const std::vector<PageNotation>& pages, std::uint64_t bar, std::uint8_t instrument) {
  // Bar numbers start at 1; a 0 would wrap round in the subtraction below.
  if (bar == 0) return std::nullopt;
  auto run = aa::play_run_from(pages, bar - 1);
  if (!run) return std::nullopt;
  // The run is wrapped as a lone segment so that to_tracker applies the same octave rule and bar
  // numbers as for the other scores.
  aa::PageTurnAnchors one;
  one.segments.push_back(run->first);
  const TrackerScore converted = to_tracker(pages, one, {}, instrument);
  if (converted.segments.empty()) return std::nullopt;
  CuedScore out;
  out.events = converted.segments.back().events;
  // Clears the page-end marks, so events of a cued run never count as part of a last system.
  for (ScoreEvent& e : out.events) e.in_last_system = false;
  const auto refs = bar_refs(pages);
  for (const auto& [beat, ref] : run->second) out.bars.push_back({beat, bar_number(refs, ref)});
  out.total_beats = run->first.length;
  return out;
}

}  // namespace shared::audio_tracker::anchors
