#include "score_reader/src/page_reading/cross_staff_retries.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <vector>

namespace score_reader::page_reading {

using notation::Measure;
using staff_reading::StaffInput;
using staff_reading::StaffRead;

namespace {

// Whether the staff's first bar read short as its upbeat (`upbeat`, the record its reading left),
// which the other staff's notes of a group may fill.
bool read_as_upbeat(const StaffRead& read, std::size_t bar, const std::optional<Frac>& upbeat) {
  const Measure& m = read.measures[bar];
  const auto* r = notation::reading_of(m.music);
  return bar == 0 && upbeat && r && r->length == *upbeat && m.expected && r->length < *m.expected;
}

// A bar a retry may read again: refused as not filling, the staff's first bar read short as its
// upbeat, or a bar whose reading sets notes of a group at other times than the group does
// (`contradicted`).
bool open_to_retry(const StaffRead& read, std::size_t bar, const std::optional<Frac>& upbeat,
                   const std::vector<bool>& contradicted) {
  const Measure& m = read.measures[bar];
  if (notation::is_refusal(m.music, notation::Unplayable::DoesNotFill)) return true;
  return read_as_upbeat(read, bar, upbeat) || (bar < contradicted.size() && contradicted[bar]);
}

// Clears the record of the staff's first bar read short as its upbeat, once the bar fills.
void no_upbeat(StaffRead& read, std::optional<Frac>& upbeat) {
  if (read.upbeat == upbeat) read.upbeat.reset();
  upbeat.reset();
}

bool holds_member(const Measure& m, const CrossGroup& g, float scale) {
  return std::any_of(g.members.begin(), g.members.end(), [&](const Member& mm) {
    float c = (mm.note.x + mm.note.width / 2) / scale;
    return c >= m.x0 && c < m.x1;
  });
}

// Reads the staff again with extra symbols and takes, for each bar open to a retry that holds a
// member of the group, the new reading's bar at the same place when it fills. A first bar filled
// so was no upbeat: the record is cleared.
void read_with(const StaffInput& in, std::optional<Frac> upbeat_in, std::optional<Frac>& upbeat, StaffRead& read,
               const std::vector<notation::G>& extra, std::span<const CrossGroup* const> gs, float scale,
               std::vector<bool>& contradicted) {
  if (extra.empty()) return;
  StaffInput copy = in;
  copy.glyphs.insert(copy.glyphs.end(), extra.begin(), extra.end());
  staff_reading::Tally scratch;
  StaffRead again = staff_reading::read_staff(copy, upbeat_in, scratch);
  for (std::size_t i = 0; i < read.measures.size(); ++i) {
    Measure& m = read.measures[i];
    if (!open_to_retry(read, i, upbeat, contradicted) ||
        std::none_of(gs.begin(), gs.end(), [&](const CrossGroup* g) { return holds_member(m, *g, scale); }))
      continue;
    for (const Measure& n : again.measures) {
      if (std::fabs(n.x0 - m.x0) >= 0.0001f || std::fabs(n.x1 - m.x1) >= 0.0001f) continue;
      const auto* r = notation::reading_of(n.music);
      if (r && n.expected && r->length == *n.expected) {
        if (read_as_upbeat(read, i, upbeat)) no_upbeat(read, upbeat);
        m = n;
        if (i < contradicted.size()) contradicted[i] = false;
      }
      break;
    }
  }
}

// A note of a cross-staff group and the onset in its bar the group sets it at.
struct Timed {
  bool lower = false;  // on the staff below the group's upper staff
  float centre = 0;    // its head's centre x
  Frac onset;
};

// The onsets in their bar that a group sets its notes at, when staff k is the staff below the
// group's upper staff, whose bar (in `page`, read already) times the group: its first note there
// read at some onset, the notes before it take their values off that, and the upper staff's
// other notes of the group must have read at the times that gives.
std::vector<Timed> group_times(const CrossGroup& g, std::size_t k, const std::vector<Measure>& page,
                               const std::vector<layout::StaffPt>& staves, float scale) {
  std::vector<Timed> out;
  if (g.cue || g.members.empty()) return out;
  std::size_t lo = g.members.front().staff;
  for (const Member& m : g.members) lo = std::min(lo, m.staff);
  if (k != lo + 1) return out;
  auto upper = g.own_place(lo);
  if (upper.empty() || g.own_place(k).empty()) return out;
  const float c = upper[0]->note.x + upper[0]->note.width / 2;
  const Measure* bar = nullptr;
  for (const Measure& m : page)
    if (m.staff == lo && c / scale >= m.x0 && c / scale < m.x1) bar = &m;
  const auto* r = bar ? notation::reading_of(bar->music) : nullptr;
  if (!r) return out;
  const float sp = staves[lo].space;
  std::optional<Frac> at;
  for (std::size_t j = 0; j < r->notes.size() && j < r->heads.size(); ++j)
    if (std::fabs(r->heads[j].first * scale - c) <= 0.3f * sp && (!at || Frac::compare(r->notes[j].onset, *at) < 0))
      at = r->notes[j].onset;
  if (!at) return out;
  Frac before;
  for (const Member& m : g.members) {
    if (&m == upper[0]) break;
    before = before + m.value;
  }
  if (Frac::compare(*at, before) < 0) return out;
  // The upper staff's own notes of the group must have read in step with the beams' values (no
  // tuplet, no other reading of the group), or the group times nothing.
  auto read_at = [&](const Member& m) -> const notation::NoteEvent* {
    const float mc = m.note.x + m.note.width / 2;
    for (std::size_t j = 0; j < r->notes.size() && j < r->heads.size(); ++j)
      if (std::fabs(r->heads[j].first * scale - mc) <= 0.3f * sp) return &r->notes[j];
    return nullptr;
  };
  Frac t = *at - before;
  for (const Member& m : g.members) {
    // The group runs on within the upper staff's bar only.
    if (m.note.x / scale >= bar->x1) break;
    if (m.staff == k || m.staff == lo) out.push_back(Timed{m.staff == k, m.note.x + m.note.width / 2, t});
    if (m.staff == lo) {
      const notation::NoteEvent* e = read_at(m);
      if (!e || !(e->onset == t) || !(e->dur == m.value)) return {};
    }
    t = t + m.value;
  }
  return out;
}

// The bars of the staff whose reading sets a note of a group at another onset than the group's,
// or reads without it, or sets a note of its own standing under one of the group's notes of the
// staff above at another time than that note.
void mark_contradicted(const StaffRead& read, const std::vector<CrossGroup>& groups, std::size_t k,
                       const std::vector<Measure>& page, const std::vector<layout::StaffPt>& staves,
                       std::pair<float, float> scales, std::vector<bool>& contradicted) {
  const float scale = scales.first;
  contradicted.assign(read.measures.size(), false);
  const float sp = staves[k].space;
  for (const CrossGroup& g : groups) {
    // A note of this staff under the group's beams read at twice its beams' value or longer, and
    // at no shorter value (a head may be a longer note's of another voice too): its beams were not
    // seen, and the bar adds up only by chance (a tuplet shortens the notes, a duplet lengthens
    // them by half).
    if (!g.cue)
      for (const Member* own : g.own_place(k)) {
        const float c = own->note.x + own->note.width / 2;
        for (std::size_t i = 0; i < read.measures.size(); ++i) {
          const Measure& m = read.measures[i];
          if (!(c / scale >= m.x0 && c / scale < m.x1)) continue;
          const auto* r = notation::reading_of(m.music);
          bool longer = false, within = false;
          for (std::size_t j = 0; r && j < r->notes.size() && j < r->heads.size(); ++j)
            if (std::fabs(r->heads[j].first * scale - c) <= 0.3f * sp &&
                std::fabs(r->heads[j].second * scales.second - own->note.y) <= 0.3f * sp)
              (Frac::compare(r->notes[j].dur, own->value + own->value) >= 0 ? longer : within) = true;
          if (longer && !within) contradicted[i] = true;
          break;
        }
      }
    const auto times = group_times(g, k, page, staves, scale);
    for (const Timed& n : times) {
      for (std::size_t i = 0; i < read.measures.size(); ++i) {
        const Measure& m = read.measures[i];
        if (!(n.centre / scale >= m.x0 && n.centre / scale < m.x1)) continue;
        const auto* r = notation::reading_of(m.music);
        if (!r) break;
        bool found = false;
        for (std::size_t j = 0; j < r->notes.size() && j < r->heads.size(); ++j)
          if (std::fabs(r->heads[j].first * scale - n.centre) <= 0.3f * sp) {
            found = true;
            if (!(r->notes[j].onset == n.onset)) contradicted[i] = true;
          }
        if (n.lower && !found) contradicted[i] = true;
        break;
      }
    }
  }
}

}  // namespace

std::vector<staff_reading::TimedCue> entering_cues(const std::vector<CrossGroup>& groups, std::size_t staff,
                                                   const std::vector<Measure>& page, float scale, float space) {
  std::vector<staff_reading::TimedCue> out;
  auto centre = [](const Member& m) { return m.note.x + m.note.width / 2; };
  for (const CrossGroup& g : groups) {
    if (g.members.empty() || !g.cue) continue;
    if (g.members.front().staff == staff + 1) {
      // A run rising from the staff below, read after this one: its notes here have no known time.
      for (const Member* m : g.own_place(staff)) out.push_back(staff_reading::TimedCue{centre(*m), std::nullopt, m->value});
      continue;
    }
    if (g.members.front().staff + 1 != staff) continue;
    const std::size_t from = g.members.front().staff;
    const float c0 = centre(g.members.front()) / scale;
    const Measure* bar = nullptr;
    for (const Measure& m : page)
      if (m.staff == from && c0 >= m.x0 && c0 < m.x1) bar = &m;
    const auto* r = bar ? notation::reading_of(bar->music) : nullptr;
    if (!r || r->cues.empty()) continue;
    auto cue_at = [&](float c) -> const notation::Cue* {
      for (const notation::Cue& q : r->cues)
        if (std::fabs(q.head.first * scale - c) < 0.25f * space) return &q;
      return nullptr;
    };
    std::vector<staff_reading::TimedCue> run;
    Frac t;
    bool whole = true;
    for (std::size_t i = 0; i < g.members.size() && whole; ++i) {
      const Member& m = g.members[i];
      if (m.staff == from) {
        // The upper staff's part must have read as this run, in step with the beams.
        const notation::Cue* q = cue_at(centre(m));
        whole = q && q->dur == m.value && (i == 0 || q->onset == t);
        if (whole) t = q->onset;
      } else if (m.staff == staff) {
        run.push_back(staff_reading::TimedCue{centre(m), t, m.value});
      } else {
        whole = false;
      }
      t = t + m.value;
    }
    if (whole) out.insert(out.end(), run.begin(), run.end());
  }
  return out;
}

void cross_staff_retries(const StaffInput& in, std::optional<Frac> upbeat_in, std::optional<Frac>& upbeat,
                         StaffRead& read, const std::vector<CrossGroup>& groups, const std::vector<Measure>& page,
                         const std::vector<layout::StaffPt>& staves, std::pair<float, float> scale) {
  const std::size_t k = in.staff;
  // A bar of the lower staff read with a group's notes at other times than the upper staff's bar
  // gives them is read again around the group, and refused when that does not read it either.
  std::vector<bool> contradicted;
  mark_contradicted(read, groups, k, page, staves, scale, contradicted);
  // A beat of a compound meter (three eighths in 6/8), which a group may fill too.
  const auto& meter = read.last_meter ? read.last_meter : in.meter_in;
  const std::optional<Frac> beat =
      meter && meter->unit ? std::optional<Frac>(*meter->unit * Frac::make(3, 1)) : std::nullopt;
  auto takes = [&](const CrossGroup& g) {
    if (g.cue || g.own_place(k).empty()) return false;
    Frac sum;
    for (const Member& m : g.members) sum = sum + m.value;
    const bool plain = std::has_single_bit(sum.num) && std::has_single_bit(sum.den);
    if (!plain && !(beat && sum == *beat)) return false;
    for (std::size_t i = 0; i < read.measures.size(); ++i)
      if (open_to_retry(read, i, upbeat, contradicted) && holds_member(read.measures[i], g, scale.first)) return true;
    return false;
  };
  // All the groups at once first: a bar whose chords alternate between the hands under two beams
  // fills only with the other staff's notes of both.
  std::vector<const CrossGroup*> taken;
  std::vector<notation::G> all_guests;
  for (const CrossGroup& g : groups)
    if (takes(g)) {
      taken.push_back(&g);
      auto more = guests(g, k);
      all_guests.insert(all_guests.end(), more.begin(), more.end());
    }
  if (taken.size() > 1) read_with(in, upbeat_in, upbeat, read, all_guests, taken, scale.first, contradicted);
  for (const CrossGroup& g : groups)
    if (takes(g)) {
      const CrossGroup* one[] = {&g};
      read_with(in, upbeat_in, upbeat, read, guests(g, k), one, scale.first, contradicted);
    }
  for (const CrossGroup& g : groups) {
    if (!takes(g)) continue;
    std::size_t lo = g.members.front().staff;
    for (const Member& m : g.members) lo = std::min(lo, m.staff);
    if (k != lo + 1) continue;
    auto upper = g.own_place(lo);
    if (upper.empty()) continue;
    const float c = upper[0]->note.x + upper[0]->note.width / 2;
    const Measure* bar = nullptr;
    for (const Measure& m : page)
      if (m.staff == lo && c / scale.first >= m.x0 && c / scale.first < m.x1) bar = &m;
    const auto* r = bar ? notation::reading_of(bar->music) : nullptr;
    if (!r || !bar->expected) continue;
    const float sp = staves[lo].space;
    std::optional<Frac> at;
    for (std::size_t j = 0; j < r->notes.size() && j < r->heads.size(); ++j)
      if (std::fabs(r->heads[j].first * scale.first - c) <= 0.3f * sp &&
          (!at || Frac::compare(r->notes[j].onset, *at) < 0))
        at = r->notes[j].onset;
    if (!at) continue;
    Frac before;
    for (const Member& m : g.members) {
      if (&m == upper[0]) break;
      before = before + m.value;
    }
    Frac onset = Frac::compare(*at, before) > 0 ? *at - before : Frac{};
    auto extra = around(g, k, onset, *bar->expected, bar->x0 * scale.first, bar->x1 * scale.first);
    if (!extra) continue;
    auto more = guests(g, k);
    extra->insert(extra->end(), more.begin(), more.end());
    const CrossGroup* one[] = {&g};
    read_with(in, upbeat_in, upbeat, read, *extra, one, scale.first, contradicted);
  }
  // What the retries did not read in time with the groups stays refused: its reading is one of
  // two that disagree.
  std::vector<bool> still;
  mark_contradicted(read, groups, k, page, staves, scale, still);
  for (std::size_t i = 0; i < read.measures.size(); ++i) {
    if (!still[i]) continue;
    Measure& m = read.measures[i];
    if (const auto* r = notation::reading_of(m.music)) m.readings.push_back(*r);
    m.music = notation::refusal(notation::Unplayable::Ambiguous);
  }
}

namespace {

// Where the notes of a reading end: the latest onset plus duration.
Frac notes_end(const notation::MeasureMusic& r) {
  Frac end;
  for (const notation::NoteEvent& n : r.notes) end = std::max(end, n.onset + n.dur);
  return end;
}

}  // namespace

LoneNotes lone_notes_across(const StaffInput& in, const StaffInput& below, std::optional<Frac> upbeat_in,
                            std::optional<Frac>& upbeat, StaffRead& read, const std::vector<CrossGroup>& groups,
                            std::pair<float, float> scale) {
  LoneNotes out;
  const std::size_t k = in.staff;
  const bool joined = std::any_of(groups.begin(), groups.end(), [&](const CrossGroup& g) {
    return !g.cue && !g.own_place(k).empty() && !g.own_place(below.staff).empty();
  });
  // A bar the upper staff may have left a lower note's time empty in: refused as not filling, or
  // the first bar read short as the staff's upbeat (the empty time was a beat of it).
  auto open_to_lone = [&](std::size_t i) {
    const Measure& m = read.measures[i];
    return m.expected && (notation::is_refusal(m.music, notation::Unplayable::DoesNotFill) ||
                          read_as_upbeat(read, i, upbeat));
  };
  bool any = false;
  for (std::size_t i = 0; i < read.measures.size() && !any; ++i) any = open_to_lone(i);
  if (!joined || !any) return out;
  const float sp = in.frame.sp;
  staff_reading::Tally scratch;
  std::optional<Frac> lower_upbeat = upbeat_in;
  // Read before its turn: it takes the upper staff's page scales, meter and switches.
  StaffInput under = below;
  under.page_scale = in.page_scale;
  under.second_scale = in.second_scale;
  under.meter_in = in.meter_in;
  under.sw = in.sw;
  const StaffRead lower = staff_reading::read_staff(under, lower_upbeat, scratch);
  float size = 0;
  for (const notation::G& g : in.glyphs)
    if (g.symbol.is(symbols::SymbolKind::Head)) size = std::max(size, g.height);
  auto centre = [](const notation::G& g) { return g.x + g.width / 2; };
  struct Lone {
    float x;
    Frac dur;
    symbols::Value value;
  };
  // The upper bar read with a rest for each of `lone`: taken when it fills, and each note's time
  // in the bar is where the upper bar's notes before it end.
  auto take = [&](std::size_t bar, const std::vector<Lone>& lone) {
    Measure& m = read.measures[bar];
    StaffInput copy = in;
    for (const Lone& l : lone)
      copy.glyphs.push_back(notation::G{l.x - 0.6f * sp, 1.2f * sp, in.frame.middle(), size, 0,
                                        symbols::Symbol::rest(l.value)});
    staff_reading::Tally again_tally;
    std::optional<Frac> again_upbeat = upbeat_in;
    const StaffRead again = staff_reading::read_staff(copy, again_upbeat, again_tally);
    for (const Measure& a : again.measures) {
      if (std::fabs(a.x0 - m.x0) >= 0.0001f || std::fabs(a.x1 - m.x1) >= 0.0001f) continue;
      const auto* ra = notation::reading_of(a.music);
      // It fills with its own notes reaching the bar's end, not with a rest standing last.
      if (!ra || !a.expected || !(ra->length == *a.expected) || notes_end(*ra) < *a.expected) return false;
      std::vector<std::pair<CrossGroup, Frac>> timed;
      for (const Lone& l : lone) {
        Frac onset;
        for (std::size_t j = 0; j < ra->notes.size() && j < ra->heads.size(); ++j)
          if (ra->heads[j].first * scale.first < l.x) onset = std::max(onset, ra->notes[j].onset + ra->notes[j].dur);
        const notation::G* head = nullptr;
        for (const notation::G& g : below.glyphs)
          if (g.symbol.is(symbols::SymbolKind::Head) && std::fabs(centre(g) - l.x) < 0.3f * sp) head = &g;
        if (!head) return false;
        CrossGroup g;
        g.members.push_back(Member{below.staff, l.dur, *head});
        timed.emplace_back(std::move(g), onset);
      }
      if (read_as_upbeat(read, bar, upbeat)) no_upbeat(read, upbeat);
      m = a;
      // One note alone: the rests around it fill its time in the lower bar; several keep the
      // lower bar as it reads.
      if (timed.size() == 1)
        if (auto extra = around(timed[0].first, below.staff, timed[0].second, *a.expected, m.x0 * scale.first,
                                m.x1 * scale.first))
          out.rests.insert(out.rests.end(), extra->begin(), extra->end());
      for (auto& [g, onset] : timed) out.groups.push_back(std::move(g));
      return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < read.measures.size(); ++i) {
    if (!open_to_lone(i)) continue;
    const Measure& m = read.measures[i];
    const Measure* n = nullptr;
    for (const Measure& b : lower.measures)
      if (std::fabs(b.x0 - m.x0) < 0.0001f && std::fabs(b.x1 - m.x1) < 0.0001f) n = &b;
    // The lower bar must not read either: the note it holds for the upper staff is one too many
    // for its own voices. What it read so far gives the note's place and value.
    if (!n || !notation::is_refusal(n->music, notation::Unplayable::DoesNotFill) || !n->partial) continue;
    const notation::MeasureMusic* r = &*n->partial;
    // The lower bar's notes standing where the upper bar has neither a note nor a rest.
    std::vector<Lone> lone;
    for (std::size_t j = 0; j < r->notes.size() && j < r->heads.size(); ++j) {
      const float x = r->heads[j].first * scale.first;
      const auto v = value_of(r->notes[j].dur);
      if (!v || std::any_of(lone.begin(), lone.end(), [&](const Lone& l) { return std::fabs(l.x - x) < 0.3f * sp; }))
        continue;
      const bool empty = std::none_of(in.glyphs.begin(), in.glyphs.end(), [&](const notation::G& g) {
        return (g.symbol.is(symbols::SymbolKind::Head) || g.symbol.is(symbols::SymbolKind::Rest)) &&
               std::fabs(centre(g) - x) < sp;
      });
      if (empty) lone.push_back(Lone{x, r->notes[j].dur, *v});
    }
    // Each such note alone first, then all of them.
    bool taken = false;
    for (const Lone& l : lone)
      if (!taken) taken = take(i, {l});
    if (!taken && lone.size() > 1) taken = take(i, lone);
    // An upbeat the lower staff's bar does not share, with a note there in a time it leaves
    // empty, is one of two readings: refused rather than written a beat early.
    if (!taken && !lone.empty() && read_as_upbeat(read, i, upbeat)) {
      Measure& u = read.measures[i];
      if (const auto* r = notation::reading_of(u.music)) u.readings.push_back(*r);
      u.music = notation::refusal(notation::Unplayable::Ambiguous);
    }
  }
  return out;
}

void read_lone_notes(const StaffInput& in, std::optional<Frac> upbeat_in, std::optional<Frac>& upbeat, StaffRead& read,
                     const LoneNotes& lone, std::pair<float, float> scale) {
  if (lone.rests.empty()) return;
  std::vector<const CrossGroup*> gs;
  for (const CrossGroup& g : lone.groups) gs.push_back(&g);
  std::vector<bool> none;
  read_with(in, upbeat_in, upbeat, read, lone.rests, gs, scale.first, none);
}

}  // namespace score_reader::page_reading
