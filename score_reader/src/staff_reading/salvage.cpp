/*
 * Turns the items of a bar into fallback results, from a timed partial reading down to notes
 * placed by proportion. salvage tries a ladder of voice and column readings against L;
 * left_out_heads compares the heads it placed with the bar's items, and left_out_notes gives such
 * heads times from the placed notes around them. The eye path is separate: in_x_order finds
 * pitches, by_eye turns columns into fractions of the bar and from_eye scales those to L. The last
 * functions rewrite copies of glyphs or items. Nothing is kept between calls, and heads are glyph
 * indices, so glyph order must stay fixed across the steps.
 */
#include "score_reader/src/staff_reading/salvage.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/staff_reading/pitch.hpp"

namespace score_reader::staff_reading {

std::vector<notation::ReadItem> read_items(std::span<const Item> items, const PitchMap& pitch) {
  std::vector<notation::ReadItem> out;
  for (const Item* it : sorted_by_x(items)) {
    notation::ReadItem r;
    // A head missing from pitch is skipped, so midi can be shorter than the item's list of heads.
    for (std::size_t h : it->heads())
      if (auto p = pitch.find(h); p != pitch.end()) r.midi.push_back(p->second);
    r.dur = it->dur;
    r.x = it->x;
    r.up = it->up;
    r.marks = it->marks;
    out.push_back(std::move(r));
  }
  return out;
}

// Goes from strict to loose: one voice filling L, columns filling L, two stem voices filling L,
// columns shorter than L, then the stem voices at whatever length they reached. A later step runs
// only while found is empty, so a reading that fills the bar is never replaced by a short one. The
// clip at the end matters for stem voices that run past L.
std::optional<notation::MeasureMusic> salvage(std::span<const Item> items, Frac L, const PitchMap& pitch, float u,
                                              const HeadPos& pos, const std::map<std::size_t, int32_t>& steps) {
  auto all = sorted_by_x(items);
  std::optional<Reading> found;
  if (auto r = voice_events(all, 0, L, pitch, u / 2); r && r->length == L) found = r;
  auto column_try = [&](auto test) -> std::optional<Reading> {
    // Two widths in units of u and a flag; both width pairs are tried with the flag off before it
    // is turned on. The first try whose length passes the test wins, so the order is a preference.
    const std::tuple<float, float, bool> tries[] = {
        {0.75f, 0.75f, false}, {0.75f, 1.25f, false}, {0.75f, 0.75f, true}, {0.75f, 1.25f, true}};
    for (auto [c, r, flag] : tries)
      if (auto got = columns(all, flag, pitch, c * u, r * u); got && test(got->length)) return got;
    return std::nullopt;
  };
  if (!found) found = column_try([&](Frac len) { return len == L; });
  // Two voices by stem direction are taken at once only when one of them fills the bar: a bar
  // cut by a line's end, one voice whose stems turn with the melody, reads short in one voice
  // and would be split into two voices that both start at the bar's start.
  std::optional<Reading> by_stem;
  if (!found) {
    std::vector<const Item*> ups, rest;
    // Rests and stemless chords join the down-stemmed chords in rest; only an item whose up is set
    // and true goes to ups.
    for (const Item* it : all) (it->up && *it->up ? ups : rest).push_back(it);
    auto a = voice_events(ups, 0, L, pitch, u / 2), b = voice_events(rest, 1, L, pitch, u / 2);
    if (a && b && !ups.empty() && !rest.empty()) {
      Reading r{std::max(a->length, b->length, FracLess{}), a->notes};
      r.notes.insert(r.notes.end(), b->notes.begin(), b->notes.end());
      (r.length == L ? found : by_stem) = std::move(r);
    }
  }
  if (!found) found = column_try([&](Frac len) { return len < L; });
  if (!found) found = std::move(by_stem);
  if (!found || found->notes.empty()) return std::nullopt;
  sort_notes(found->notes);
  return clip(finish(*found, pos, steps), L);
}

std::vector<notation::Point> left_out_heads(std::span<const Item> items, std::span<const Item> graces,
                                            const notation::MeasureMusic* partial, const HeadPos& pos, float tx,
                                            bool* beyond) {
  std::vector<notation::Point> out;
  auto same = [](notation::Point a, notation::Point b) {
    return std::fabs(a.first - b.first) < 1e-4f && std::fabs(a.second - b.second) < 1e-4f;
  };
  auto push = [&](notation::Point p) {
    if (std::none_of(out.begin(), out.end(), [&](notation::Point q) { return same(p, q); })) out.push_back(p);
  };
  bool placed = partial && (!partial->notes.empty() || !partial->held.empty());
  if (beyond) *beyond = false;
  if (placed) {
    float rightmost = std::numeric_limits<float>::lowest();
    for (const auto& h : partial->heads) rightmost = std::max(rightmost, h.first);
    for (const Item& it : items)
      for (std::size_t h : it.heads()) {
        notation::Point p = pos(h);
        // Heads are matched by position because the partial reading carries points, not glyph
        // indices. pos must therefore be the mapping that produced partial->heads.
        if (std::any_of(partial->heads.begin(), partial->heads.end(), [&](notation::Point q) { return same(p, q); }))
          continue;
        if (beyond && p.first > rightmost + tx) *beyond = true;
        push(p);
      }
    return out;
  }
  for (const Item& it : items)
    for (std::size_t h : it.heads()) push(pos(h));
  // Grace heads are reported only when nothing was placed; the branch above returns before
  // reaching them.
  for (const Item& it : graces)
    for (std::size_t h : it.heads()) push(pos(h));
  return out;
}

std::vector<notation::LeftOutNote> left_out_notes(std::span<const LeftOutHead> heads,
                                                  const notation::MeasureMusic& partial, Frac L, float tx) {
  const Frac g = Frac::make(1, 32);
  std::size_t n = std::min(partial.notes.size(), partial.heads.size());
  // The placed note starting after x + tx with the smallest x (the earlier one on equal x).
  auto next_after = [&](float x) -> std::optional<std::size_t> {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < n; ++i)
      if (partial.heads[i].first > x + tx && (!best || partial.heads[i].first < partial.heads[*best].first)) best = i;
    return best;
  };
  auto latest_end_before = [&](float x) {
    Frac e;
    for (std::size_t i = 0; i < n; ++i)
      if (partial.heads[i].first < x) e = std::max(e, partial.notes[i].onset + partial.notes[i].dur, FracLess{});
    return e;
  };
  std::vector<notation::LeftOutNote> out;
  for (std::size_t c = 0; c < heads.size(); ++c) {
    const LeftOutHead& h = heads[c];
    float x = h.head.first;
    Frac onset, dur;
    if (h.small) {
      auto next = next_after(x);
      if (next) {
        Frac o = partial.notes[*next].onset;
        // Counts this head and the later small ones that lead to the same onset, which needs heads
        // in x order. Three small heads before a note at 1/4 get m = 3, 2, 1 and start at 5/32,
        // 6/32 and 7/32. A note too early to leave room for them puts the onset at zero.
        uint32_t m = 1;
        for (std::size_t d = c + 1; d < heads.size(); ++d)
          if (heads[d].small)
            if (auto nd = next_after(heads[d].head.first); nd && partial.notes[*nd].onset == o) ++m;
        Frac back = Frac::make(m, 1) * g;
        onset = o > back ? o - back : Frac{};
        dur = g;
      } else {
        // With no placed note to lead to, small heads queue after the last end: if that is 3/4,
        // the first starts at 3/4 and the second at 25/32.
        uint32_t k = 0;
        for (std::size_t d = 0; d < c; ++d)
          if (heads[d].small && !next_after(heads[d].head.first)) ++k;
        onset = latest_end_before(x + tx) + Frac::make(k, 1) * g;
        dur = g;
      }
    } else {
      std::optional<std::size_t> beside;
      for (std::size_t i = 0; i < n && !beside; ++i)
        if (std::fabs(x - partial.heads[i].first) <= tx) beside = i;
      if (beside) {
        onset = partial.notes[*beside].onset;
        dur = partial.notes[*beside].dur;
      } else {
        // The head starts when the notes to its left have ended. If they end at 1/4 and the next
        // note starts at 3/4, it gets onset 1/4 and duration 1/2.
        onset = latest_end_before(x - tx);
        auto next = next_after(x);
        if (next && partial.notes[*next].onset > onset) {
          dur = partial.notes[*next].onset - onset;
        } else if (next) {
          // The notes to the left sound up to the next onset or past it, so there is no gap to
          // fill and the head takes the next note's time.
          onset = partial.notes[*next].onset;
          dur = partial.notes[*next].dur;
        } else {
          dur = L > onset ? L - onset : Frac{};
        }
      }
    }
    // A head timed at or after the bar's end, or left without duration, is dropped; one that runs
    // over L is cut, so the output stays inside the bar.
    if (!(onset < L) || dur == Frac{}) continue;
    if (onset + dur > L) dur = L - onset;
    out.push_back(notation::LeftOutNote{h.midi, h.head, onset, dur});
  }
  return out;
}

std::vector<std::pair<std::size_t, std::optional<uint8_t>>> in_x_order(std::vector<std::size_t> heads,
                                                                       std::span<const G> glyphs, const EyePitch& p) {
  std::stable_sort(heads.begin(), heads.end(),
                   [&](std::size_t a, std::size_t b) { return float_less(glyphs[a].x, glyphs[b].x); });
  // Alteration in force on each step; a head an octave away is another step and is not affected.
  // An accidental on the second of three heads on one step changes the second and third, while the
  // first keeps the key's alteration.
  std::map<int32_t, int32_t> memory;
  std::vector<std::pair<std::size_t, std::optional<uint8_t>>> out;
  for (std::size_t h : heads) {
    const G& g = glyphs[h];
    auto step = p.step(h);
    if (!step) {
      // The head stays in the list without a pitch; by_eye gives up the whole bar when it meets
      // one.
      out.push_back({h, std::nullopt});
      continue;
    }
    if (p.alterations)
      if (auto a = p.alterations->find(h); a != p.alterations->end()) memory[*step] = a->second;
    auto m = memory.find(*step);
    int32_t alt = m != memory.end() ? m->second : p.key(*step, g.x);
    out.push_back({h, midi_pitch(*step, alt, p.ottava(centre_x(g)))});
  }
  return out;
}

std::vector<notation::EyeNote> by_eye(std::span<const Item> items,
                                      const std::map<std::size_t, std::optional<uint8_t>>& pitch, float u,
                                      const HeadPos& pos) {
  std::vector<Item> kept;
  for (const Item& it : items)
    if (!it.whole_rest()) kept.push_back(it);
  auto order = sorted_by_x(kept);
  auto cols = group(order, 0.75f * u, 0.75f * u);
  struct Rec {
    std::size_t col;
    uint8_t midi;
    notation::Point at;
  };
  std::vector<Rec> recs;
  std::vector<Frac> start;
  Frac t;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    // A column lasts as long as its shortest chord; rests set the value only in a column without
    // chords.
    std::optional<Frac> value;
    for (const Item* it : cols[k])
      if (it->is_chord() && (!value || it->dur < *value)) value = it->dur;
    if (!value)
      for (const Item* it : cols[k])
        if (!value || it->dur < *value) value = it->dur;
    for (const Item* it : cols[k])
      for (std::size_t h : it->heads()) {
        auto p = pitch.find(h);
        if (p == pitch.end() || !p->second) return {};
        recs.push_back({k, *p->second, pos(h)});
      }
    start.push_back(t);
    auto next = Frac::checked_add(t, *value);
    if (!next) return {};
    t = *next;
  }
  // Stops here because t is the divisor below.
  if (t == Frac{}) return {};
  std::vector<notation::EyeNote> out;
  for (const Rec& r : recs) {
    Frac until = r.col + 1 < start.size() ? start[r.col + 1] : t;
    // Positions are divided by the total: columns of 1/4, 1/8 and 1/8 give t = 1/2 and starts 0,
    // 1/2 and 3/4. The last column ends at exactly 1 and not at a rounded quotient.
    auto div = [&](Frac a) { return Frac::nearest(uint64_t(a.num) * t.den, uint64_t(a.den) * t.num); };
    out.push_back(
        notation::EyeNote{r.midi, r.at, div(start[r.col]), r.col + 1 < start.size() ? div(until) : Frac::make(1, 1)});
  }
  return out;
}

// With L = 3/4, a note from 1/2 to 3/4 gets onset 3/8 and duration 3/16. notes and heads are
// filled together, so one index means the same note in both.
notation::MeasureMusic from_eye(base::SlimList<notation::EyeNote> eye, Frac L) {
  std::stable_sort(eye.begin(), eye.end(), [](const notation::EyeNote& a, const notation::EyeNote& b) {
    auto c = Frac::compare(a.at, b.at);
    return c != 0 ? c < 0 : a.midi < b.midi;
  });
  notation::MeasureMusic m;
  m.length = L;
  for (const auto& e : eye) {
    Frac d = e.until > e.at ? e.until - e.at : Frac{};
    m.notes.push_back(NoteEvent{e.midi, e.at * L, d * L, 0});
    m.heads.push_back(e.head);
  }
  return m;
}

std::vector<G> as_round_heads(std::span<const G> glyphs,
                              std::vector<std::tuple<float, float, symbols::Notehead>>& drums) {
  // Size and order are kept, so head indices into the original glyphs also fit the copy.
  std::vector<G> out(glyphs.begin(), glyphs.end());
  for (G& g : out) {
    if (g.symbol.is(SymbolKind::XHead)) {
      auto d = g.symbol.drum_head();
      drums.emplace_back(centre_x(g), g.y, d.shape);
      g.symbol = symbols::Symbol::head(d.fill);
    } else if (g.symbol.is(SymbolKind::SlashHead)) {
      drums.emplace_back(centre_x(g), g.y, symbols::Notehead::Slash);
      g.symbol = symbols::Symbol::head(g.symbol.head_kind());
    }
  }
  return out;
}

// up must hold a value, but either direction will do. One head of another kind disqualifies the
// whole chord.
bool qualifies_as_quarter(const Item& it, std::span<const G> glyphs) {
  if (!it.is_chord() || it.heads().empty() || !it.up || it.dur < Frac::make(1, 2)) return false;
  for (std::size_t h : it.heads())
    if (!glyphs[h].symbol.is(SymbolKind::Head) || glyphs[h].symbol.head_kind() != symbols::Head::HollowDiamond)
      return false;
  return true;
}

std::vector<Item> as_quarters(std::span<const Item> items, std::span<const G> glyphs) {
  std::vector<Item> out(items.begin(), items.end());
  // A half becomes a quarter, and a dotted half of 3/4 becomes 3/8; nothing but the duration
  // changes.
  for (Item& it : out)
    if (qualifies_as_quarter(it, glyphs)) it.dur = it.dur * Frac::make(1, 2);
  return out;
}

}  // namespace score_reader::staff_reading
