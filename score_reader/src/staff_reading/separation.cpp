/*
 * Splits the items of one bar into voices and decides whether the result is certain enough to use.
 * separate calls cascade, which answers from a per-thread memory when one is active and otherwise
 * runs cascade_of. That tries one voice, then two, then, for bars with mixed stems, looser
 * two-voice and three-voice readers, and last a bounded backtracking search; the first reader that
 * finds anything ends the chain. Candidates are built from x-sorted voices, where items in one
 * column share an onset. separate returns a reading if all candidates sound the same, and a
 * refusal otherwise.
 */
#include "score_reader/src/staff_reading/separation.hpp"

#include "score_reader/src/staff_reading/separation_steps.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include <fmt/format.h>

namespace score_reader::staff_reading {

bool by_x(const Item* a, const Item* b) { return float_less(a->x, b->x); }

// Onset of every item of one voice (sorted by x): an item within `tol` of its column's first item
// shares the column's onset; a whole-bar rest lasts `whole_len` when that is known.
std::optional<std::vector<Entry>> entries_of(Items sorted, std::optional<Frac> whole_len, float tol) {
  // Only the first item of a column moves the time on. Quarters at x 10, 12 and 40 with tol 5 get
  // onsets 0, 0 and 1/4. The output has one entry per item in the same order, which columns_agree
  // relies on.
  std::vector<Entry> out;
  Frac run;
  std::optional<Entry> column;
  for (const Item* it : sorted) {
    if (column && std::fabs(it->x - column->x) < tol) {
      out.push_back({it->x, column->on});
      continue;
    }
    column = Entry{it->x, run};
    out.push_back(*column);
    auto next = Frac::checked_add(run, it->whole_rest() && whole_len ? *whole_len : it->dur);
    if (!next) return std::nullopt;
    run = *next;
  }
  return out;
}

// On overflow it returns false with part of the entries already moved, so the caller must drop the
// reading, as two_voices does.
bool shift_by(std::vector<Entry>& entries, std::vector<Timed>& notes, Frac d) {
  for (Entry& e : entries) {
    auto s = Frac::checked_add(e.on, d);
    if (!s) return false;
    e.on = *s;
  }
  for (Timed& n : notes) {
    auto s = Frac::checked_add(n.ev.onset, d);
    if (!s) return false;
    n.ev.onset = *s;
  }
  return true;
}

namespace {

// Compares the whole event, where same_events looks only at midi, onset and dur and so ignores the
// voice.
bool same_notes(const std::vector<Timed>& a, const std::vector<Timed>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const Timed& p, const Timed& q) { return p.ev == q.ev; });
}

}  // namespace

bool coincides(const Entry& e, std::span<const Entry> others, float tol) {
  return std::any_of(others.begin(), others.end(),
                     [&](const Entry& f) { return f.on == e.on && std::fabs(f.x - e.x) < tol; });
}

// Entries of two voices that stand in one column must start together.
bool columns_agree(Items a, std::span<const Entry> ea, Items b, std::span<const Entry> eb, float tol, bool skip_whole) {
  // ea[i] must belong to a[i] and eb[j] to b[j]. With skip_whole set, whole-bar rests are left
  // out, since such a rest starts at zero wherever it is printed.
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) {
      if (skip_whole && (a[i]->whole_rest() || b[j]->whole_rest())) continue;
      if (std::fabs(ea[i].x - eb[j].x) < tol && !(ea[i].on == eb[j].on)) return false;
    }
  return true;
}

std::vector<uint8_t> pitches_of(const Item& it, const PitchMap& pitch) {
  std::vector<uint8_t> v;
  for (std::size_t h : it.heads())
    if (auto p = pitch.find(h); p != pitch.end()) v.push_back(p->second);
  return v;
}

namespace {

// Without an expected length every total passes. With short_bars a nonzero shorter total passes
// too, compared by cross-multiplying in 64 bits: for 3/4 expected, 1/2 passes because 1*4 < 3*2,
// while 1/1 fails.
Accept length_test(std::optional<Frac> expected, bool short_bars) {
  return [expected, short_bars](Frac t) {
    if (!expected || t == *expected) return true;
    return short_bars && t.num != 0 && uint64_t(t.num) * expected->den < uint64_t(expected->num) * t.den;
  };
}

}  // namespace

// The sort is stable, so items at equal x stay in the caller's order.
std::vector<const Item*> sorted_copy(Items items) {
  std::vector<const Item*> v(items.begin(), items.end());
  std::stable_sort(v.begin(), v.end(), by_x);
  return v;
}

bool same_events(const std::vector<Timed>& a, const std::vector<Timed>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Timed& p, const Timed& q) {
           return p.ev.midi == q.ev.midi && p.ev.onset == q.ev.onset && p.ev.dur == q.ev.dur;
         });
}

// Rests are not part of the notes, so assignments that differ only in where a rest went collapse
// into one reading.
void add_unique(std::vector<Reading>& out, Reading r) {
  for (const Reading& o : out)
    if (o.length == r.length && same_notes(o.notes, r.notes)) return;
  out.push_back(std::move(r));
}

// Lists rests as well as stemless chords: the items whose voice no stem decides. The result holds
// indices into items, so it is valid only with the same order of items.
std::vector<std::size_t> unstemmed_of(Items items) {
  std::vector<std::size_t> u;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i]->is_chord() || !items[i]->up) u.push_back(i);
  return u;
}

std::optional<Reading> column_voice(Items sorted, uint8_t voice, std::optional<Frac> override_len,
                                    std::optional<Frac> whole_len, const PitchMap& pitch, float tol) {
  // override_len wins over whole_len when both are given.
  std::optional<Frac> whole = override_len ? override_len : whole_len;
  Reading r;
  Frac run;
  std::size_t i = 0;
  while (i < sorted.size()) {
    const Item* first = sorted[i];
    std::size_t j = i + 1;
    while (j < sorted.size() && std::fabs(sorted[j]->x - first->x) < tol) ++j;
    // The known length is used only when the whole rest is the voice's sole item; beside other
    // items it counts with its own duration.
    Frac d = sorted.size() == 1 && first->whole_rest() && whole ? *whole : first->dur;
    for (std::size_t k = i; k < j; ++k) {
      // One voice cannot hold two durations in a column, so a mismatch ends the reading, as does a
      // head without a pitch.
      if (!(sorted[k]->dur == first->dur)) return std::nullopt;
      for (std::size_t h : sorted[k]->heads()) {
        auto p = pitch.find(h);
        if (p == pitch.end()) return std::nullopt;
        r.notes.push_back(Timed{NoteEvent{p->second, run, d, voice}, h, sorted[k]->twin(h)});
      }
    }
    // Sums are formed in 64 bits and reduced; one that does not fit in 32 bits is no reading.
    auto next = Frac::checked_add(run, d);
    if (!next) return std::nullopt;
    run = *next;
    i = j;
  }
  r.length = run;
  return r;
}

// Tells whether one or two dots on the item before index would close the gap from onset to target.
// If that item is a quarter and onset is 3/4, the targets 7/8 (one dot) and 15/16 (two dots)
// match.
bool a_dot_short(Items items, std::size_t index, Frac onset, Frac target) {
  if (index == 0 || index > items.size()) return false;
  Frac d = items[index - 1]->dur;
  for (Frac part : {Frac::make(1, 2), Frac::make(3, 4)}) {
    auto extra = Frac::checked_mul(d, part);
    if (!extra) continue;
    auto sum = Frac::checked_add(onset, *extra);
    if (sum && *sum == target) return true;
  }
  return false;
}

// Tries every assignment of the free items to the upper and lower voice and keeps those that line
// up. Modes 0 and 3 need voices of equal length, and mode 3 also lets both voices share a rest.
// Modes 1 and 4 move the shorter voice so that it ends with the longer; modes 2 and 5 let it start
// with the bar and stop early. Modes 4 and 5 test the order of entries across voices instead of
// asking that each short entry has a partner.
std::vector<Reading> two_voices(Items items, std::span<const std::size_t> unstemmed, std::optional<Frac> expected,
                                const Accept& accept, float tol, const PitchMap& pitch, uint8_t mode,
                                const HeadAt* heads) {
  std::vector<Reading> out;
  const uint64_t base = mode == 3 ? 3 : 2;
  // Every caller keeps the free items few; beyond 20 the assignments would never end.
  if (unstemmed.size() > 20) return out;
  uint64_t codes = 1;
  for (std::size_t p = 0; p < unstemmed.size(); ++p) codes *= base;
  // Maps an item's index to its digit; -1 marks an item whose stem decides its voice.
  std::vector<int> position(items.size(), -1);
  for (std::size_t p = 0; p < unstemmed.size(); ++p)
    if (unstemmed[p] < items.size()) position[unstemmed[p]] = int(p);
  std::vector<uint8_t> digit(unstemmed.size());
  for (uint64_t code = 0; code < codes; ++code) {
    uint64_t c = code;
    bool shared_chord = false;
    for (std::size_t p = 0; p < unstemmed.size(); ++p, c /= base) {
      // The code is read as digits in the given base: 0 is lower, 1 is upper and 2 is both. In
      // base 3 with two free items, code 5 gives digits 2 and 1, so the first is shared and the
      // second is upper.
      digit[p] = uint8_t(c % base);
      if (digit[p] == 2 && items[unstemmed[p]]->is_chord()) shared_chord = true;
    }
    if (shared_chord) continue;
    // A rest set on one voice's side is that voice's only.
    bool astray = false;
    for (std::size_t p = 0; p < unstemmed.size(); ++p) {
      const auto& side = items[unstemmed[p]]->side;
      if (side && digit[p] != (*side ? 1 : 0)) astray = true;
    }
    if (astray) continue;
    // A rest both voices share stands clear of their chords: a chord printed closer to it than a
    // rest is wide, but not in its column, would follow it within its own width.
    bool crowded = false;
    for (std::size_t p = 0; p < unstemmed.size() && !crowded; ++p) {
      if (digit[p] != 2) continue;
      const Item* rest = items[unstemmed[p]];
      crowded = std::any_of(items.begin(), items.end(), [&](const Item* it) {
        const float dx = std::fabs(it->x - rest->x);
        return it->is_chord() && dx >= tol && dx < 2 * tol;
      });
    }
    if (crowded) continue;
    std::vector<const Item*> up, low;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Item* it = items[i];
      if (position[i] >= 0) {
        uint8_t d = digit[std::size_t(position[i])];
        if (d != 0) up.push_back(it);
        if (d != 1) low.push_back(it);
      } else {
        (it->up && *it->up ? up : low).push_back(it);
      }
    }
    if (up.empty() || low.empty()) continue;
    // A stemless chord may join the upper voice only when a lower-voice item stands in its column;
    // on its own it is read in the lower voice.
    bool lone = false;
    for (const Item* it : up)
      if (it->is_chord() && !it->up &&
          std::none_of(low.begin(), low.end(), [&](const Item* o) { return std::fabs(o->x - it->x) < tol; }))
        lone = true;
    if (lone) continue;
    std::stable_sort(up.begin(), up.end(), by_x);
    std::stable_sort(low.begin(), low.end(), by_x);
    // Without an expected length, a whole-bar rest takes its length from the voice that has none.
    // Four eighths above a whole rest make that rest last 1/2. If both voices hold one, the length
    // stays unknown.
    std::optional<Frac> whole = expected;
    if (!whole) {
      auto has_whole = [](const std::vector<const Item*>& v) {
        return std::any_of(v.begin(), v.end(), [](const Item* it) { return it->whole_rest(); });
      };
      const std::vector<const Item*>* from = !has_whole(up) ? &up : !has_whole(low) ? &low : nullptr;
      if (from) {
        Frac sum;
        bool fits = true;
        for (const Item* it : *from) {
          auto s = Frac::checked_add(sum, it->dur);
          if (!s)
            fits = false;
          else
            sum = *s;
        }
        if (!fits) continue;
        whole = sum;
      }
    }
    auto a = column_voice(up, 0, whole, expected, pitch, tol);
    auto b = column_voice(low, 1, whole, expected, pitch, tol);
    if (!a || !b) continue;
    bool differ = !(a->length == b->length);
    Frac T = a->length > b->length ? a->length : b->length;
    if (!accept(T)) continue;
    if (differ && (mode == 0 || mode == 3)) continue;
    auto ea = entries_of(up, whole, tol), eb = entries_of(low, whole, tol);
    if (!ea || !eb) continue;
    bool upper_short = a->length < b->length;
    std::vector<const Item*>& short_items = upper_short ? up : low;
    std::vector<Entry>& es = upper_short ? *ea : *eb;
    std::vector<Entry>& el = upper_short ? *eb : *ea;
    Reading& rs = upper_short ? *a : *b;
    Frac short_total = rs.length, long_total = T;
    bool shifted = false;
    // An upper voice of 1/2 against a lower one of 3/4 moves by 1/4, so that both end at 3/4. This
    // must come before columns_agree, which compares the final onsets.
    if (differ && (mode == 1 || mode == 4)) {
      if (!shift_by(es, rs.notes, long_total - short_total)) continue;
      shifted = true;
    }
    if (!columns_agree(up, *ea, low, *eb, tol, true)) continue;
    if (differ) {
      // A copy, because the x values may be changed below for the checks alone. Heads about one
      // tol apart in height can be printed side by side, which takes a chord off its column; its
      // entry then borrows the x of the long voice's entry with the same onset, so that the order
      // test does not reject it.
      std::vector<Entry> s = es;
      if (heads && (mode == 4 || mode == 5)) {
        const std::vector<const Item*>& long_items = upper_short ? low : up;
        for (std::size_t i = 0; i < short_items.size(); ++i) {
          if (!short_items[i]->is_chord()) continue;
          for (std::size_t j = 0; j < long_items.size(); ++j) {
            if (!long_items[j]->is_chord() || !(el[j].on == s[i].on)) continue;
            bool beside = false;
            for (std::size_t hs : short_items[i]->heads())
              for (std::size_t hl : long_items[j]->heads()) {
                notation::Point ps = (*heads)(hs), pl = (*heads)(hl);
                float dx = std::fabs(ps.first - pl.first), dy = std::fabs(ps.second - pl.second);
                beside |= dx < 4 * tol && dy > 0.6f * tol && dy < 1.4f * tol;
              }
            if (beside) {
              s[i].x = el[j].x;
              break;
            }
          }
        }
      }
      // Holds for every pair across the two voices: equal onsets share a column, and an earlier
      // onset may not stand to the right by tol or more.
      auto order_ok = [&] {
        for (const Entry& e : s)
          for (const Entry& f : el) {
            if (f.on == e.on && !(std::fabs(f.x - e.x) < tol)) return false;
            if (f.on < e.on && !(f.x < e.x + tol)) return false;
            if (f.on > e.on && !(f.x > e.x - tol)) return false;
          }
        return true;
      };
      // A shortfall that dots on the last item would fill is not accepted as a voice that stops
      // early. short_total is the length before any shift.
      bool dot_short = a_dot_short(short_items, short_items.size(), short_total, long_total);
      bool ok = true;
      if (mode == 4) {
        ok = shifted && !s.empty() && coincides(s[0], el, tol) && order_ok();
      } else if (mode == 5) {
        float right = s.empty() ? 0 : s[0].x;
        // The longer voice must have an entry that starts just when the shorter one ends and
        // stands clear to the right of its last item.
        for (const Entry& e : s) right = std::max(right, e.x);
        bool goes_on =
            std::any_of(el.begin(), el.end(), [&](const Entry& f) { return f.on == short_total && f.x > right + tol; });
        ok = !s.empty() && coincides(s[0], el, tol) && order_ok() && goes_on && !dot_short;
      } else {
        ok = std::all_of(s.begin(), s.end(), [&](const Entry& e) { return coincides(e, el, tol); }) &&
             (shifted || !dot_short);
      }
      if (!ok) continue;
    }
    Reading r{T, a->notes};
    r.notes.insert(r.notes.end(), b->notes.begin(), b->notes.end());
    sort_notes(r.notes);
    add_unique(out, std::move(r));
  }
  return out;
}

// sorted is moved from first, so the sizes are taken from the member items, which must stay
// declared before onset and voice_of.
Search::Search(std::vector<const Item*> sorted, Frac expected_, std::size_t most, float tol)
    : items(std::move(sorted)),
      expected(expected_),
      most_voices(most),
      near(tol),
      far(tol * 3.2f),
      onset(items.size()),
      voice_of(items.size()) {}

// Depth-first search that puts items[index] into each possible voice and recurses. Items must be
// sorted by x, since the column test takes the distance to earlier items as not negative. The step
// and result limits bound the work.
void Search::go(std::size_t index) {
  ++steps;
  if (steps > budget || results.size() >= most_results) return;
  if (index == items.size()) {
    // A complete assignment counts only if each voice ends exactly at expected; a voice that stops
    // early is no result here.
    if (std::all_of(voices.begin(), voices.end(), [&](const Voice& v) { return v.end == expected; })) {
      std::vector<std::pair<uint8_t, Frac>> r;
      for (std::size_t i = 0; i < items.size(); ++i) r.emplace_back(voice_of[i], onset[i]);
      results.push_back(std::move(r));
    }
    return;
  }
  const Item* I = items[index];
  std::optional<bool> dir = I->is_chord() ? I->up : std::nullopt;
  // At most one unused voice is offered, the next in number, so the same split is not found again
  // with its voices renumbered.
  std::size_t limit = std::min(voices.size() + 1, most_voices);
  for (std::size_t v = 0; v < limit; ++v) {
    bool opened = false;
    if (v == voices.size()) {
      voices.push_back({});
      opened = true;
    }
    Voice& V = voices[v];
    // The first stemmed chord fixes a voice's direction; rests and stemless chords fit either way.
    bool ok = !V.up || !dir || *V.up == *dir;
    Frac on, end = V.end;
    // An item in the column of the voice's last one joins it: same duration, same onset, and the
    // voice's end does not move.
    if (V.last && std::fabs(I->x - items[*V.last]->x) < near) {
      ok = ok && I->dur == items[*V.last]->dur;
      on = onset[*V.last];
    } else if (I->whole_rest()) {
      // A whole-bar rest must open its voice and fills it at once, up to expected.
      ok = ok && V.end == Frac{};
      end = expected;
    } else {
      on = V.end;
      auto e = Frac::checked_add(V.end, I->dur);
      ok = ok && e.has_value();
      if (e) end = *e;
    }
    ok = ok && !(end > expected);
    if (ok && !I->whole_rest())
      for (std::size_t k = 0; k < index && ok; ++k) {
        // Checks against earlier items of all voices. With tol 5, near is 5 and far is 16: an item
        // 4 to the right must start together with the earlier one, one 12 to the right may not
        // start before it, and one 20 to the right must start later.
        if (items[k]->whole_rest()) continue;
        float d = I->x - items[k]->x;
        if (d < near)
          ok = on == onset[k];
        else if (d <= far)
          ok = !(on < onset[k]);
        else
          ok = on > onset[k];
      }
    if (ok) {
      // Saved before the changes so the next voice is tried from the same state. onset and
      // voice_of need no undo, as only entries below the current index are read.
      Voice saved = V;
      V.last = index;
      V.end = end;
      if (!V.up) V.up = dir;
      onset[index] = on;
      voice_of[index] = uint8_t(v);
      go(index + 1);
      // Restored by index and not through V, because deeper calls append to voices and the
      // reference may no longer hold.
      voices[v] = saved;
    }
    // Removes the voice opened for this try, so callers further up see the number of voices they
    // left.
    if (opened && !voices.back().last) voices.pop_back();
  }
}

std::vector<Reading> search_readings(Items sorted, Frac expected, const PitchMap& pitch, float tol) {
  std::vector<Reading> out;
  // The search grows steeply with the number of items, so larger bars get no reading from it.
  if (sorted.size() > 40) return out;
  std::vector<const Item*> v(sorted.begin(), sorted.end());
  Search two(v, expected, 2, tol);
  two.go(0);
  // A search cut off by its budget may have missed readings that contradict the ones found, so its
  // results are thrown away.
  if (two.exceeded()) return out;
  std::vector<std::vector<std::pair<uint8_t, Frac>>> results = std::move(two.results);
  // Three voices are tried only when two give nothing.
  if (results.empty()) {
    Search three(v, expected, 3, tol);
    three.go(0);
    if (three.exceeded()) return out;
    results = std::move(three.results);
  }
  for (const auto& res : results) {
    Reading r{expected, {}};
    for (std::size_t i = 0; i < v.size(); ++i)
      for (std::size_t h : v[i]->heads()) {
        auto p = pitch.find(h);
        if (p == pitch.end()) return {};
        r.notes.push_back(Timed{NoteEvent{p->second, res[i].second, v[i]->dur, res[i].first}, h, v[i]->twin(h)});
      }
    sort_notes(r.notes);
    // Results that differ only in voice numbers count once.
    if (std::none_of(out.begin(), out.end(), [&](const Reading& o) { return same_events(o.notes, r.notes); }))
      out.push_back(std::move(r));
  }
  return out;
}

// An up-stemmed chord whose stem, on its heads' right edge, stands a head's width right of a
// down-stemmed chord's stem, on its heads' left edge: the two share one head column.
bool shares_a_column(Items items, float sp) {
  for (const Item* u : items) {
    if (!u->is_chord() || !u->up || !*u->up) continue;
    for (const Item* d : items)
      if (d->is_chord() && d->up && !*d->up && u->x - d->x > 0.8f * sp && u->x - d->x < 1.6f * sp) return true;
  }
  return false;
}

namespace {

// Whether every two items closer than `width` are a chord stemmed up and one stemmed down.
bool only_pairs_within(Items items, float width) {
  // 1 is stemmed up, 0 stemmed down and -1 a rest or stemless chord, which makes any close pair
  // fail.
  auto stem = [](const Item* it) { return it->is_chord() && it->up ? int(*it->up) : -1; };
  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      if (!(std::fabs(items[i]->x - items[j]->x) < width)) continue;
      const int a = stem(items[i]), b = stem(items[j]);
      if (a < 0 || b < 0 || a == b) return false;
    }
  return true;
}

}  // namespace

namespace {

CascadeOutcome cascade_of(const CascadeInput& in);

// What a bar's voices are read from, kept whole: its items in the caller's order, the pitch (or
// none) of each of their heads and twins, and the bar's terms.
struct VoiceTerms {
  // Items are held by value, so a kept entry does not depend on the caller's pointers. Everything
  // cascade_of reads from its input has to be represented in this struct: a term left out would
  // let two different bars compare equal and share an outcome.
  std::vector<Item> items;
  std::vector<std::optional<uint8_t>> pitches;
  std::optional<Frac> expected;
  bool short_bars = false, search = true, option = false;
  float sp = 1;
  friend bool operator==(const VoiceTerms&, const VoiceTerms&) = default;
};

VoiceTerms voice_terms_of(const CascadeInput& in) {
  VoiceTerms t{{}, {}, in.expected, in.short_bars, in.search, in.option, in.sp};
  t.items.reserve(in.items.size());
  for (const Item* it : in.items) {
    t.items.push_back(*it);
    // Pitches are listed item by item, heads before twins, so equal items with equal lists mean
    // equal lookups.
    for (const auto* list : {&it->heads(), &it->twins})
      for (std::size_t h : *list) {
        auto p = in.pitch->find(h);
        t.pitches.push_back(p == in.pitch->end() ? std::nullopt : std::optional<uint8_t>(p->second));
      }
  }
  return t;
}

// Only chooses the bucket; cascade compares the full terms afterwards. Terms not mixed in, such as
// sp or short_bars, cost extra comparisons but cannot give a wrong match.
uint64_t voice_terms_hash(const VoiceTerms& t) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const Item& it : t.items) {
    mix(std::bit_cast<uint32_t>(it.x));
    mix(uint64_t(it.dur.num) << 32 | it.dur.den);
    for (std::size_t head : it.heads()) mix(head);
  }
  // 256 lies outside the range of uint8_t, so a missing pitch mixes in differently from any real
  // one.
  for (const auto& p : t.pitches) mix(p ? *p : 256);
  mix(t.expected ? uint64_t(t.expected->num) << 32 | t.expected->den : 0);
  return h;
}

// Null while no BarVoiceMemory is active on this thread; cascade then computes every bar afresh.
thread_local BarVoiceMemory::Kept* kept_voices = nullptr;

}  // namespace

struct BarVoiceMemory::Kept {
  std::unordered_map<uint64_t, std::vector<std::pair<VoiceTerms, CascadeOutcome>>> by_hash;
};

// Only the first memory on a thread creates the store. One made while it lives leaves kept_ unset
// and shares the outer one's entries.
BarVoiceMemory::BarVoiceMemory() {
  if (kept_voices) return;
  kept_ = new Kept;
  kept_voices = kept_;
}

// Only the owner clears the pointer and frees the store. It has to be destroyed on the thread that
// created it, because kept_voices there is what must be reset.
BarVoiceMemory::~BarVoiceMemory() {
  if (!kept_) return;
  kept_voices = nullptr;
  delete kept_;
}

CascadeOutcome cascade(const CascadeInput& in) {
  if (!kept_voices) return cascade_of(in);
  VoiceTerms terms = voice_terms_of(in);
  auto& same_hash = kept_voices->by_hash[voice_terms_hash(terms)];
  for (const auto& [t, outcome] : same_hash)
    if (t == terms) return outcome;
  CascadeOutcome out = cascade_of(in);
  // out is copied into the store and returned separately, as separate moves readings out of what
  // it receives.
  same_hash.emplace_back(std::move(terms), out);
  return out;
}

namespace {

// The order of the readers is a ranking: a later one runs only if those before it found nothing,
// so moving one changes which reading a bar gets.
CascadeOutcome cascade_of(const CascadeInput& in) {
  const PitchMap& pitch = *in.pitch;
  auto sorted = sorted_copy(in.items);
  float tol = in.sp * 0.5f;
  auto one = column_voice(sorted, 0, std::nullopt, in.expected, pitch, tol);
  Accept accept = length_test(in.expected, in.short_bars);
  if (one && accept(one->length)) {
    // Without a length to fill (an upbeat), one voice reads anything; but a chord stemmed up
    // whose heads stand in the column of one stemmed down is sounded with it, in two voices.
    if (!in.expected && shares_a_column(in.items, in.sp)) {
      auto two = two_voices(in.items, unstemmed_of(in.items), std::nullopt, accept, tol, pitch, 0);
      // One voice may stop before the other ends (a second voice without its closing rests): the
      // voices' columns are then matched at the column's width, which only pairs of one chord
      // stemmed up and one stemmed down may come within.
      const float column = 1.7f * in.sp;
      if (two.empty() && only_pairs_within(in.items, column))
        two = two_voices(in.items, unstemmed_of(in.items), std::nullopt, accept, column, pitch, 2);
      // The split replaces the single voice only if all two-voice readings sound the same;
      // otherwise the single voice below stands.
      const bool agree = !two.empty() && std::all_of(two.begin(), two.end(), [&](const Reading& r) {
        return r.length == two[0].length && same_events(r.notes, two[0].notes);
      });
      if (agree) return two;
    }
    sort_notes(one->notes);
    return OneVoice{std::move(*one)};
  }
  bool ups = false, downs = false;
  auto unstemmed = unstemmed_of(in.items);
  for (const Item* it : in.items) {
    ups |= it->is_chord() && it->up && *it->up;
    // Stemless chords count as downs, so an up-stemmed chord beside a whole note already makes the
    // bar full.
    downs |= it->is_chord() && (!it->up || !*it->up);
  }
  bool full = ups && downs;
  // Each free item doubles the assignments: 10 give 1024 and 11 would give 2048, so the bar is
  // refused here. The reason depends on whether one voice could be laid out at all.
  if (full && unstemmed.size() >= 11) return one ? Unplayable::DoesNotFill : Unplayable::Ambiguous;
  // With stems in one direction and no free item, two voices cannot be formed and the single voice
  // has already failed.
  if (!full && (ups || downs) && (unstemmed.empty() || unstemmed.size() > 10)) return Unplayable::DoesNotFill;
  if (!ups && !downs) return Unplayable::DoesNotFill;
  std::vector<Reading> found = two_voices(in.items, unstemmed, in.expected, accept, tol, pitch, 0);
  if (full) {
    bool column_of_three = false;
    for (std::size_t u : unstemmed) {
      // The count includes the item itself, so 3 means three free items in one column.
      std::size_t near = 0;
      for (std::size_t w : unstemmed) near += std::fabs(in.items[w]->x - in.items[u]->x) < tol;
      column_of_three |= near >= 3;
    }
    // The readers are wrapped in functions so that each one's cost is paid only when its turn
    // comes. The shorter voice is first tried from the bar's start (mode 2) and, after the
    // three-voice readers, moved to the bar's end (mode 1).
    const std::function<std::vector<Reading>()> order[] = {
        [&] { return two_voices(in.items, unstemmed, in.expected, accept, tol, pitch, 2); },
        [&] { return three_voices(in.items, in.expected, accept, pitch, 0, false, tol, in.option); },
        [&] { return three_voices(in.items, in.expected, accept, pitch, 1, false, tol, in.option); },
        [&] {
          return column_of_three ? three_voices(in.items, in.expected, accept, pitch, 1, true, tol, in.option)
                                 : std::vector<Reading>{};
        },
        [&] { return three_voices(in.items, in.expected, accept, pitch, 2, false, tol, in.option); },
        [&] { return two_voices(in.items, unstemmed, in.expected, accept, tol, pitch, 1); },
        [&] { return upper::readings(sorted, in.expected, accept, pitch, false, tol); },
    };
    for (const auto& reader : order) {
      if (!found.empty()) break;
      found = reader();
    }
  }
  // Also reached by bars that are not full, which skip the list above. The search needs a length
  // to fill, so a bar without one ends here.
  if (found.empty() && in.search && in.expected && in.items.size() <= 40)
    found = search_readings(sorted, *in.expected, pitch, tol);
  return found;
}

}  // namespace

void debug_items(Items items, std::optional<Frac> expected, const PitchMap& pitch) {
  // Prints nothing unless the environment variable is set; its value does not matter.
  if (std::getenv("SCORE_READER_DEBUG") == nullptr) return;
  std::string text;
  for (const Item* it : items) {
    std::string kind, pitches;
    if (it->is_chord()) {
      kind = "chord";
      for (std::size_t h : it->heads()) kind += fmt::format(" {}", h);
    } else {
      kind = it->whole_rest() ? "rest whole" : "rest";
    }
    for (std::size_t h : it->heads())
      if (auto p = pitch.find(h); p != pitch.end())
        pitches += fmt::format("{}{}", pitches.empty() ? "" : ",", p->second);
    text += fmt::format("  item x {:.1f} dur {}/{} up {} {} [{}]\n", it->x, it->dur.num, it->dur.den,
                        !it->up   ? "none"
                        : *it->up ? "up"
                                  : "down",
                        kind, pitches);
  }
  text += expected ? fmt::format("  -- expected {}/{}\n", expected->num, expected->den) : "  -- expected none\n";
  std::fputs(text.c_str(), stderr);
}

VoiceResult separate(const CascadeInput& in) {
  debug_items(in.items, in.expected, *in.pitch);
  VoiceResult res;
  CascadeOutcome out = cascade(in);
  if (auto* one = std::get_if<OneVoice>(&out)) {
    res.reading = std::move(one->reading);
    return res;
  }
  if (auto* refusal = std::get_if<Unplayable>(&out)) {
    res.refusal = *refusal;
    return res;
  }
  auto& found = std::get<std::vector<Reading>>(out);
  // Stands as the reason when the list is empty and is replaced below when the readings disagree.
  res.refusal = Unplayable::DoesNotFill;
  if (found.empty()) return res;
  // Voice numbers are ignored: two readings that give the same notes to different voices agree,
  // and the first is taken. The comparison goes by position, so it relies on each reading's notes
  // being sorted.
  bool agree = std::all_of(found.begin(), found.end(), [&](const Reading& r) {
    return r.length == found[0].length && same_events(r.notes, found[0].notes);
  });
  if (agree) {
    res.reading = std::move(found[0]);
    return res;
  }
  // All candidates are handed back, so the caller can offer the choice between them.
  res.refusal = Unplayable::Ambiguous;
  res.alternatives = std::move(found);
  return res;
}

}  // namespace score_reader::staff_reading
