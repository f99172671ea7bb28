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

// A bar a retry may read again: refused as not filling, or the staff's first bar read short as
// its upbeat (`upbeat`, the record its reading left), which the other staff's notes of a group
// may fill.
bool open_to_retry(const StaffRead& read, std::size_t bar, const std::optional<Frac>& upbeat) {
  const Measure& m = read.measures[bar];
  if (notation::is_refusal(m.music, notation::Unplayable::DoesNotFill)) return true;
  const auto* r = notation::reading_of(m.music);
  return bar == 0 && upbeat && r && r->length == *upbeat && m.expected && r->length < *m.expected;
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
               const std::vector<notation::G>& extra, std::span<const CrossGroup* const> gs, float scale) {
  if (extra.empty()) return;
  StaffInput copy = in;
  copy.glyphs.insert(copy.glyphs.end(), extra.begin(), extra.end());
  staff_reading::Tally scratch;
  StaffRead again = staff_reading::read_staff(copy, upbeat_in, scratch);
  for (std::size_t i = 0; i < read.measures.size(); ++i) {
    Measure& m = read.measures[i];
    if (!open_to_retry(read, i, upbeat) ||
        std::none_of(gs.begin(), gs.end(), [&](const CrossGroup* g) { return holds_member(m, *g, scale); }))
      continue;
    for (const Measure& n : again.measures) {
      if (std::fabs(n.x0 - m.x0) >= 0.0001f || std::fabs(n.x1 - m.x1) >= 0.0001f) continue;
      const auto* r = notation::reading_of(n.music);
      if (r && n.expected && r->length == *n.expected) {
        if (notation::reading_of(m.music)) {
          if (read.upbeat == upbeat) read.upbeat.reset();
          upbeat.reset();
        }
        m = n;
      }
      break;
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
  auto takes = [&](const CrossGroup& g) {
    if (g.cue || g.own_place(k).empty()) return false;
    Frac sum;
    for (const Member& m : g.members) sum = sum + m.value;
    if (!std::has_single_bit(sum.num) || !std::has_single_bit(sum.den)) return false;
    for (std::size_t i = 0; i < read.measures.size(); ++i)
      if (open_to_retry(read, i, upbeat) && holds_member(read.measures[i], g, scale.first)) return true;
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
  if (taken.size() > 1) read_with(in, upbeat_in, upbeat, read, all_guests, taken, scale.first);
  for (const CrossGroup& g : groups)
    if (takes(g)) {
      const CrossGroup* one[] = {&g};
      read_with(in, upbeat_in, upbeat, read, guests(g, k), one, scale.first);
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
    read_with(in, upbeat_in, upbeat, read, *extra, one, scale.first);
  }
}

}  // namespace score_reader::page_reading
