/*
 * Turns ordered items into timed notes and timed notes into finished music, and settles which
 * voice reading of a bar is taken. Onsets are computed first, then voice_events or columns
 * attaches pitches and lengths, and finish converts the result into parallel lists. The clipping
 * and short-bar helpers work on that finished form, and depend on those lists sharing one index.
 * At the end, read_voices hands the bar to the separation and may settle an ambiguous result
 * through one_line_reading.
 */
#include "score_reader/src/staff_reading/voices.hpp"

#include "score_reader/src/staff_reading/separation.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <tuple>
#include <unordered_set>

namespace score_reader::staff_reading {

namespace {

// Duration is not part of the order, so notes that differ only in length keep their input order
// under the stable sort.
bool note_less(const Timed& a, const Timed& b) {
  auto c = Frac::compare(a.ev.onset, b.ev.onset);
  if (c != 0) return c < 0;
  if (a.ev.midi != b.ev.midi) return a.ev.midi < b.ev.midi;
  return a.ev.voice < b.ev.voice;
}

}  // namespace

std::optional<std::vector<Frac>> onsets(std::span<const Item* const> items, std::optional<Frac> expected, float tol) {
  std::vector<Frac> out;
  Frac t;
  std::optional<float> prev_x;
  for (const Item* it : items) {
    if (prev_x && std::fabs(it->x - *prev_x) < tol) {
      out.push_back(out.back());
    } else {
      out.push_back(t);
      // Only the first item of a column moves the time on. Values of 1/4, 1/4 and 1/2, with the
      // first two at the same x, give onsets 0, 0 and 1/4.
      Frac d = it->whole_rest() && expected ? *expected : it->dur;
      auto next = Frac::checked_add(t, d);
      if (!next) return std::nullopt;
      t = *next;
    }
    prev_x = it->x;
  }
  return out;
}

std::optional<Reading> voice_events(std::span<const Item* const> items, uint8_t voice, std::optional<Frac> expected,
                                    const PitchMap& pitch, float tol) {
  auto at = onsets(items, expected, tol);
  if (!at) return std::nullopt;
  Reading r;
  for (std::size_t n = 0; n < items.size(); ++n) {
    const Item* it = items[n];
    Frac d = it->whole_rest() && expected ? *expected : it->dur;
    // Items of one voice that share an onset form one chord, and a chord has one value.
    if (n > 0 && (*at)[n] == (*at)[n - 1] && std::fabs(it->x - items[n - 1]->x) < tol && it->is_chord() &&
        items[n - 1]->is_chord() && !(it->dur == items[n - 1]->dur))
      return std::nullopt;
    auto end = Frac::checked_add((*at)[n], d);
    if (!end) return std::nullopt;
    // The length is the latest end rather than the last one, since a rest and a chord at one onset
    // may differ in value.
    if (*end > r.length) r.length = *end;
    for (std::size_t h : it->heads()) {
      auto p = pitch.find(h);
      if (p == pitch.end()) return std::nullopt;
      r.notes.push_back(Timed{NoteEvent{p->second, (*at)[n], d, voice}, h, it->twin(h)});
    }
  }
  return r;
}

void sort_notes(std::vector<Timed>& notes) {
  // Sorting has to come first, because unique compares neighbours only and would miss equal notes
  // that stand apart.
  std::stable_sort(notes.begin(), notes.end(), note_less);
  notes.erase(std::unique(notes.begin(), notes.end(),
                          [](const Timed& a, const Timed& b) { return same_note(a, b) && !a.twin && !b.twin; }),
              notes.end());
}

std::vector<std::vector<const Item*>> group(std::span<const Item* const> items, float chord_tol, float rest_tol) {
  std::vector<std::vector<const Item*>> out;
  for (const Item* it : items) {
    // The joining item's kind picks the tolerance, not that of the run's first item. Only the last
    // run is looked at, so the input has to be in x order.
    float tol = it->is_chord() ? chord_tol : rest_tol;
    if (!out.empty() && std::fabs(it->x - out.back()[0]->x) < tol)
      out.back().push_back(it);
    else
      out.push_back({it});
  }
  return out;
}

notation::MeasureMusic clip(notation::MeasureMusic m, std::optional<Frac> L) {
  if (!L) return m;
  notation::MeasureMusic out = m;
  out.notes.clear();
  out.heads.clear();
  out.ornaments.clear();
  out.graces.clear();
  out.written.steps.clear();
  // Maps old note indices to new ones, since ornaments and graces point at notes by index. If the
  // second of three notes is dropped, the map reads 0, none, 1.
  std::vector<std::optional<std::size_t>> renumber(m.notes.size());
  for (std::size_t n = 0; n < m.notes.size(); ++n) {
    NoteEvent e = m.notes[n];
    if (!(e.onset < *L)) continue;
    auto end = Frac::checked_add(e.onset, e.dur);
    // A sum that overflows is treated as running past the cut. With L of 3/4, a note at 1/2
    // lasting 1/2 is shortened to 1/4.
    if (!end || *end > *L) e.dur = *L - e.onset;
    renumber[n] = out.notes.size();
    out.notes.push_back(e);
    if (n < m.heads.size()) out.heads.push_back(m.heads[n]);
    if (n < m.written.steps.size()) out.written.steps.push_back(m.written.steps[n]);
  }
  for (const auto& [n, o] : m.ornaments)
    if (n < renumber.size() && renumber[n]) out.ornaments.push_back({*renumber[n], o});
  for (notation::Grace g : m.graces)
    if (g.note < renumber.size() && renumber[g.note]) {
      g.note = *renumber[g.note];
      out.graces.push_back(g);
    }
  // Held and tied notes go by the same rule; every note sounding past the cut ends at it.
  auto cut = [&](base::SlimList<NoteEvent>& list, base::SlimList<notation::Point>* heads) {
    std::vector<NoteEvent> kept;
    std::vector<notation::Point> kept_heads;
    for (std::size_t n = 0; n < list.size(); ++n) {
      NoteEvent e = list[n];
      if (!(e.onset < *L)) continue;
      auto end = Frac::checked_add(e.onset, e.dur);
      if (!end || *end > *L) e.dur = *L - e.onset;
      kept.push_back(e);
      if (heads && n < heads->size()) kept_heads.push_back((*heads)[n]);
    }
    list = std::move(kept);
    if (heads) *heads = std::move(kept_heads);
  };
  cut(out.held, &out.held_heads);
  cut(out.tied, nullptr);
  cut(out.tied_out, nullptr);
  out.length = *L;
  out.written.complete = false;
  return out;
}

std::optional<Reading> columns(std::span<const Item* const> items, bool even, const PitchMap& pitch, float chord_tol,
                               float rest_tol) {
  std::vector<const Item*> kept;
  for (const Item* it : items)
    if (!it->whole_rest()) kept.push_back(it);
  const auto cols = group(kept, chord_tol, rest_tol);
  std::vector<Frac> durs;
  for (const auto& col : cols) {
    Frac shortest = col[0]->dur;
    for (const Item* it : col) shortest = std::min(shortest, it->dur, FracLess{});
    durs.push_back(shortest);
  }
  if (even && !cols.empty()) {
    const Frac m = *std::min_element(durs.begin(), durs.end(), FracLess{});
    std::optional<float> d;
    for (std::size_t c = 0; c + 1 < cols.size(); ++c)
      if (durs[c] == m) {
        const float gap = cols[c + 1][0]->x - cols[c][0]->x;
        if (!d || gap < *d) d = gap;
      }
    if (!d) return std::nullopt;
    // Suppose the columns last 1/8, 1/4 and 1/4, with gaps of 10 and 12. The smallest gap after a
    // shortest column is 10, so the limit is 12.5 and the second column drops to 1/8. The last has
    // no following gap and keeps its value.
    for (std::size_t c = 0; c + 1 < cols.size(); ++c)
      if (cols[c + 1][0]->x - cols[c][0]->x <= 1.25f * *d) durs[c] = m;
  }
  Reading r;
  Frac t;
  for (std::size_t c = 0; c < cols.size(); ++c) {
    for (const Item* it : cols[c])
      for (std::size_t h : it->heads()) {
        auto p = pitch.find(h);
        if (p == pitch.end()) return std::nullopt;
        r.notes.push_back(
            Timed{NoteEvent{p->second, t, it->dur, uint8_t(it->up == std::optional<bool>(true) ? 0 : 1)}, h, it->twin(h)});
      }
    // Time moves by the column's value while each note keeps its own, so a long note sounds on
    // under later columns and may end after the total length.
    auto next = Frac::checked_add(t, durs[c]);
    if (!next) return std::nullopt;
    t = *next;
  }
  r.length = t;
  return r;
}

std::optional<notation::MeasureMusic> by_tab_columns(std::span<const Item> items, std::optional<Frac> expected,
                                                     const PitchMap& pitch, const HeadPos& pos,
                                                     const std::map<std::size_t, int32_t>& steps, float sp) {
  const std::vector<const Item*> sorted = sorted_by_x(items);
  auto r = columns(sorted, false, pitch, 0.75f * sp, 0.75f * sp);
  if (!r || (expected && !(r->length == *expected)) || r->notes.empty()) return std::nullopt;
  return finish(*r, pos, steps);
}

std::optional<Frac> read_short(const notation::Measure& m) {
  if (!notation::is_refusal(m.music, Unplayable::DoesNotFill) || !m.expected || !m.partial) return std::nullopt;
  // Without this test an empty partial reading would give an end of zero, which is below the
  // expected length and would pass as progress.
  if (m.partial->notes.empty() && m.partial->held.empty()) return std::nullopt;
  if (const Frac end = read_short(*m.partial); end < *m.expected) return end;
  return std::nullopt;
}

Frac read_short(const notation::MeasureMusic& m) {
  Frac end;
  for (const auto* list : {&m.notes, &m.held})
    for (const NoteEvent& e : *list) end = std::max(end, e.onset + e.dur, FracLess{});
  return end;
}

notation::MeasureMusic finish(const Reading& r, const HeadPos& pos, const std::map<std::size_t, int32_t>& steps) {
  notation::MeasureMusic m;
  m.length = r.length;
  bool complete = true;
  for (const Timed& t : r.notes) {
    m.notes.push_back(t.ev);
    m.heads.push_back(pos ? pos(t.head) : notation::Point{0, 0});
    auto s = steps.find(t.head);
    // One head without a known step marks the whole written form incomplete. A 0 is still stored
    // for it, so that steps, heads and notes stay aligned by index.
    complete &= s != steps.end();
    m.written.steps.push_back(s != steps.end() ? s->second : 0);
  }
  m.written.complete = complete;
  return m;
}

bool voices_cross(const Reading& r) {
  for (const Timed& a : r.notes)
    for (const Timed& b : r.notes)
      if (a.ev.voice < b.ev.voice && a.ev.onset < b.ev.onset + b.ev.dur && b.ev.onset < a.ev.onset + a.ev.dur &&
          a.ev.midi < b.ev.midi)
        return true;
  return false;
}

std::optional<Reading> one_line_reading(std::span<const Reading> found) {
  std::vector<const Reading*> left;
  for (const Reading& r : found)
    if (!voices_cross(r)) left.push_back(&r);
  auto voice_count = [](const Reading* r) {
    std::set<uint8_t> v;
    for (const Timed& t : r->notes) v.insert(t.ev.voice);
    return v.size();
  };
  // Nothing is left when every arrangement crosses, and the voice count below needs a first
  // element.
  if (left.empty()) return std::nullopt;
  std::size_t fewest = voice_count(left[0]);
  for (const Reading* r : left) fewest = std::min(fewest, voice_count(r));
  std::erase_if(left, [&](const Reading* r) { return voice_count(r) != fewest; });
  // Voice numbers are left out and the tuples sorted, so arrangements that deal the same notes to
  // different voices compare equal.
  auto sound = [](const Reading* r) {
    std::vector<std::tuple<Frac, uint8_t, Frac>> v;
    for (const Timed& t : r->notes) v.emplace_back(t.ev.onset, t.ev.midi, t.ev.dur);
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
      if (!(std::get<0>(a) == std::get<0>(b))) return std::get<0>(a) < std::get<0>(b);
      if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
      return std::get<2>(a) < std::get<2>(b);
    });
    return v;
  };
  const auto first = sound(left[0]);
  for (const Reading* r : left)
    if (!(r->length == left[0]->length) || sound(r) != first) return std::nullopt;
  return *left[0];
}

VoiceResult read_voices(const VoiceInput& in) {
  std::vector<const Item*> refs;
  for (const Item& it : in.items) refs.push_back(&it);
  CascadeInput c{refs, in.expected, in.short_bars, in.pitch, in.search, false, in.sp};
  VoiceResult r = separate(c);
  // Only an ambiguous result is settled this way. The refusal and the alternatives stay in place
  // afterwards, so callers have to look at the reading before the refusal.
  if (in.one_line && !r.reading && r.refusal == Unplayable::Ambiguous && !r.alternatives.empty())
    if (auto one = one_line_reading(r.alternatives)) r.reading = std::move(*one);
  return r;
}

}  // namespace score_reader::staff_reading
