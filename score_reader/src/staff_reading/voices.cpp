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

bool note_less(const Timed& a, const Timed& b) {
  auto c = Frac::compare(a.ev.onset, b.ev.onset);
  if (c != 0) return c < 0;
  if (a.ev.midi != b.ev.midi) return a.ev.midi < b.ev.midi;
  return a.ev.voice < b.ev.voice;
}
bool same_note(const Timed& a, const Timed& b) { return a.ev == b.ev; }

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
    if (*end > r.length) r.length = *end;
    for (std::size_t h : it->heads()) {
      auto p = pitch.find(h);
      if (p == pitch.end()) return std::nullopt;
      r.notes.push_back(Timed{NoteEvent{p->second, (*at)[n], d, voice}, h});
    }
  }
  return r;
}

void sort_notes(std::vector<Timed>& notes) {
  std::stable_sort(notes.begin(), notes.end(), note_less);
  notes.erase(std::unique(notes.begin(), notes.end(), same_note), notes.end());
}

std::vector<std::vector<const Item*>> group(std::span<const Item* const> items, float chord_tol, float rest_tol) {
  std::vector<std::vector<const Item*>> out;
  for (const Item* it : items) {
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
  std::vector<std::optional<std::size_t>> renumber(m.notes.size());
  for (std::size_t n = 0; n < m.notes.size(); ++n) {
    NoteEvent e = m.notes[n];
    if (!(e.onset < *L)) continue;
    auto end = Frac::checked_add(e.onset, e.dur);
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
  auto cut = [&](std::vector<NoteEvent>& list, std::vector<notation::Point>* heads) {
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
            Timed{NoteEvent{p->second, t, it->dur, uint8_t(it->up == std::optional<bool>(true) ? 0 : 1)}, h});
      }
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
  std::vector<const Item*> sorted;
  for (const Item& it : items) sorted.push_back(&it);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Item* a, const Item* b) { return float_less(a->x, b->x); });
  auto r = columns(sorted, false, pitch, 0.75f * sp, 0.75f * sp);
  if (!r || (expected && !(r->length == *expected)) || r->notes.empty()) return std::nullopt;
  return finish(*r, pos, steps);
}

std::optional<Frac> read_short(const notation::Measure& m) {
  if (!notation::is_refusal(m.music, Unplayable::DoesNotFill) || !m.expected || !m.partial) return std::nullopt;
  std::optional<Frac> end;
  for (const auto* list : {&m.partial->notes, &m.partial->held})
    for (const NoteEvent& e : *list) {
      const Frac at = e.onset + e.dur;
      if (!end || *end < at) end = at;
    }
  if (end && *end < *m.expected) return end;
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
  if (left.empty()) return std::nullopt;
  std::size_t fewest = voice_count(left[0]);
  for (const Reading* r : left) fewest = std::min(fewest, voice_count(r));
  std::erase_if(left, [&](const Reading* r) { return voice_count(r) != fewest; });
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
  if (in.one_line && !r.reading && r.refusal == Unplayable::Ambiguous && !r.alternatives.empty())
    if (auto one = one_line_reading(r.alternatives)) r.reading = std::move(*one);
  return r;
}

namespace upper {

uint64_t assignment_bound(bool falling_silent) {
  uint64_t masks = (uint64_t(1) << (falling_silent ? 14 : 10)) - 1;
  return masks * 81;
}

namespace {

// A reading's notes reduced to one hashable key: length, then every note's fields.
struct Key {
  std::vector<uint32_t> words;
  friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t w : k.words) h = (h ^ w) * 1099511628211ull;
    return std::size_t(h);
  }
};
Key key_of(Frac len, const std::vector<Timed>& notes) {
  Key k;
  k.words.reserve(2 + notes.size() * 6);
  k.words.push_back(len.num);
  k.words.push_back(len.den);
  for (const Timed& t : notes) {
    k.words.insert(k.words.end(), {t.ev.midi, t.ev.voice, t.ev.onset.num, t.ev.onset.den, t.ev.dur.num, t.ev.dur.den});
  }
  return k;
}

}  // namespace

std::vector<Reading> readings(std::span<const Item* const> items, std::optional<Frac> expected,
                              const std::function<bool(Frac)>& accept, const PitchMap& pitch, bool falling_silent,
                              float u) {
  return readings_with(items, expected, accept, pitch, falling_silent, u, Duplicates::Hashed);
}

std::vector<Reading> readings_with(std::span<const Item* const> items, std::optional<Frac> expected,
                                   const std::function<bool(Frac)>& accept, const PitchMap& pitch, bool falling_silent,
                                   float u, Duplicates duplicates) {
  std::vector<Reading> out;
  std::vector<std::size_t> T, B, R, M;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item* it = items[i];
    if (!it->is_chord()) {
      R.push_back(i);
    } else if (it->up && *it->up) {
      T.push_back(i);
    } else if (it->up || falling_silent) {
      B.push_back(i);
    } else {
      return out;  // a chord without stem in late-entry mode
    }
  }
  for (std::size_t t : T) {
    bool near = falling_silent;
    for (std::size_t b : B) near |= std::fabs(items[t]->x - items[b]->x) < 3 * u;
    if (near) M.push_back(t);
  }
  std::size_t max_m = falling_silent ? 14 : 10;
  if (T.size() < 3 || B.empty() || M.empty() || M.size() > max_m || R.size() > 4) return out;
  for (std::size_t a = 0; a < T.size(); ++a)
    for (std::size_t b = a + 1; b < T.size(); ++b) {
      if (std::fabs(items[T[a]]->x - items[T[b]]->x) >= 3 * u) continue;
      for (std::size_t ha : items[T[a]]->heads())
        for (std::size_t hb : items[T[b]]->heads()) {
          auto pa = pitch.find(ha), pb = pitch.find(hb);
          if (pa != pitch.end() && pb != pitch.end() && pa->second == pb->second) return out;
        }
    }

  // Layer lengths in ticks of a common denominator, so that most assignments are turned down
  // without timing their layers note by note.
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return float_less(items[a]->x, items[b]->x); });
  uint64_t D = expected ? expected->den : 1;
  bool fast = D != 0;
  for (const Item* it : items) {
    if (!fast || it->dur.den == 0) {
      fast = false;
      break;
    }
    D = std::lcm(D, uint64_t(it->dur.den));
    if (D > (uint64_t(1) << 24)) fast = false;
  }
  std::vector<uint64_t> ticks(items.size());
  if (fast)
    for (std::size_t i = 0; i < items.size(); ++i) {
      Frac d = items[i]->whole_rest() && expected ? *expected : items[i]->dur;
      ticks[i] = uint64_t(d.num) * (D / d.den);
    }
  std::optional<std::pair<uint64_t, bool>> accepted;  // the last length asked of the caller's test
  // The whole test of an assignment in ticks, without building its notes: lengths, the shift of
  // a late middle voice, columns across layers, support of the middle voice and order across
  // layers. It turns down exactly what the note-by-note test below turns down, or less.
  std::vector<uint64_t> on_item(items.size());
  struct Run {
    uint64_t t[3] = {0, 0, 0}, on[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    float last[3] = {0, 0, 0};
    bool any[3] = {false, false, false};
  };
  auto advance = [&](Run& r, const std::vector<uint8_t>& lay, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      std::size_t i = order[k];
      uint8_t v = lay[i];
      float x = items[i]->x;
      if (!(r.any[v] && std::fabs(x - r.last[v]) < u)) {
        r.on[v] = r.t[v];
        r.t[v] += ticks[i];
      }
      on_item[i] = r.on[v];
      r.end[v] = std::max(r.end[v], r.on[v] + ticks[i]);
      r.last[v] = x;
      r.any[v] = true;
    }
  };
  // Items before the first rest in x order keep their timing while only the rests move.
  std::size_t first_rest = order.size();
  for (std::size_t k = 0; k < order.size(); ++k)
    if (!items[order[k]]->is_chord()) {
      first_rest = k;
      break;
    }
  Run prefix;
  auto fits_fast = [&](const std::vector<uint8_t>& lay) {
    Run r = prefix;
    advance(r, lay, first_rest, order.size());
    const uint64_t* end = r.end;
    if (end[2] != end[0] || end[1] > end[0]) return false;
    if (!accepted || accepted->first != end[0]) accepted = std::pair{end[0], accept(Frac::nearest(end[0], D))};
    if (!accepted->second) return false;
    uint64_t shift = falling_silent ? 0 : end[0] - end[1];
    auto at = [&](std::size_t i) { return on_item[i] + (lay[i] == 1 ? shift : 0); };
    for (std::size_t p : order) {
      if (items[p]->whole_rest()) continue;
      for (std::size_t q : order) {
        if (lay[p] == lay[q] || items[q]->whole_rest()) continue;
        float dx = items[q]->x - items[p]->x;
        uint64_t op = at(p), oq = at(q);
        if (std::fabs(dx) < u && op != oq) return false;
        if (dx >= u && (oq < op || (oq == op && dx > 3.2f * u))) return false;
      }
    }
    for (std::size_t m : order) {
      if (lay[m] != 1 || items[m]->whole_rest()) continue;
      bool held = false;
      for (std::size_t o : order)
        if (lay[o] != 1 && !items[o]->whole_rest() && at(o) == at(m) && items[o]->x > items[m]->x - 3 * u &&
            items[o]->x <= items[m]->x + u)
          held = true;
      if (!held) return false;
      if (falling_silent) break;
    }
    return true;
  };

  std::unordered_set<Key, KeyHash> seen;
  uint32_t codes = 1;
  for (std::size_t j = 0; j < R.size(); ++j) codes *= 3;
  auto placed_by_onsets = [&](const std::vector<std::size_t>(&lay)[3], const std::vector<Frac>(&at)[3]) {
    struct Entry {
      float x;
      Frac onset;
      uint8_t v;
    };
    std::vector<Entry> entries;
    for (uint8_t v = 0; v < 3; ++v)
      for (std::size_t n = 0; n < lay[v].size(); ++n)
        if (!items[lay[v][n]]->whole_rest()) entries.push_back({items[lay[v][n]]->x, at[v][n], v});
    bool placed = true;
    for (const Entry& p : entries)
      for (const Entry& q : entries) {
        if (p.v == q.v) continue;
        if (std::fabs(p.x - q.x) < u && !(p.onset == q.onset)) placed = false;
        if (q.x - p.x >= u) {
          if (q.onset < p.onset) placed = false;
          if (q.onset == p.onset && q.x - p.x > 3.2f * u) placed = false;
        }
      }
    if (!placed) return false;
    bool supported = true;
    bool first_only = falling_silent;
    bool first = true;
    for (const Entry& m : entries) {
      if (m.v != 1) continue;
      if (first_only && !first) break;
      first = false;
      bool s = false;
      for (const Entry& o : entries)
        if (o.v != 1 && o.onset == m.onset && o.x > m.x - 3 * u && o.x <= m.x + u) s = true;
      supported &= s;
    }
    return supported;
  };
  std::vector<uint8_t> layer(items.size());
  std::vector<std::size_t> lay[3];
  for (auto& l : lay) l.reserve(items.size());
  for (uint32_t mask = 1; mask < (1u << M.size()); ++mask) {
    // The chords' layers are fixed by the mask; only the rests move in the inner loop.
    for (std::size_t i = 0; i < items.size(); ++i) layer[i] = items[i]->is_chord() ? 2 : 0;
    for (std::size_t t : T) layer[t] = 0;
    for (std::size_t j = 0; j < M.size(); ++j)
      if ((mask >> j) & 1) layer[M[j]] = 1;
    bool chord_in[3] = {false, false, false};
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i]->is_chord()) chord_in[layer[i]] = true;
    if (!chord_in[0] || !chord_in[1] || !chord_in[2]) continue;
    if (fast) {
      prefix = Run{};
      advance(prefix, layer, 0, first_rest);
    }
    for (uint32_t code = 0; code < codes; ++code) {
      uint32_t c = code;
      for (std::size_t j = 0; j < R.size(); ++j, c /= 3) layer[R[j]] = uint8_t(c % 3);
      if (fast && !fits_fast(layer)) continue;
      for (auto& l : lay) l.clear();
      for (std::size_t i : order) lay[layer[i]].push_back(i);
      std::optional<Reading> timed[3];
      std::vector<Frac> at[3];
      bool ok = true;
      for (uint8_t v = 0; v < 3 && ok; ++v) {
        std::vector<const Item*> li;
        for (std::size_t i : lay[v]) li.push_back(items[i]);
        timed[v] = voice_events(li, v, expected, pitch, u);
        ok = timed[v].has_value();
        if (ok && !fast) {
          // Without the tick test the placement checks below need every item's onset.
          auto o = onsets(li, expected, u);
          ok = o.has_value();
          if (ok) at[v] = *o;
        }
      }
      if (!ok) continue;
      Frac t0 = timed[0]->length, t1 = timed[1]->length, t2 = timed[2]->length;
      if (!accept(t0) || !(t2 == t0) || t1 > t0) continue;
      if (!falling_silent) {
        Frac shift = t0 - t1;
        for (Timed& n : timed[1]->notes) n.ev.onset = n.ev.onset + shift;
        for (Frac& o : at[1]) o = o + shift;
      }
      if (!fast && !placed_by_onsets(lay, at)) continue;
      Reading r{t0, timed[0]->notes};
      r.notes.insert(r.notes.end(), timed[1]->notes.begin(), timed[1]->notes.end());
      r.notes.insert(r.notes.end(), timed[2]->notes.begin(), timed[2]->notes.end());
      sort_notes(r.notes);
      // Equal readings are dropped through a hash of their notes, so the check stays linear in
      // the number of readings kept.
      if (duplicates == Duplicates::Hashed) {
        if (!seen.insert(key_of(r.length, r.notes)).second) continue;
      } else {
        bool again = std::any_of(out.begin(), out.end(), [&](const Reading& o) {
          return o.length == r.length && o.notes.size() == r.notes.size() &&
                 std::equal(o.notes.begin(), o.notes.end(), r.notes.begin(), same_note);
        });
        if (again) continue;
      }
      out.push_back(std::move(r));
    }
  }
  return out;
}

}  // namespace upper

}  // namespace score_reader::staff_reading
