#include "score_reader/src/assembly/run.hpp"

#include <algorithm>
#include <variant>

#include "score_reader/src/assembly/bar.hpp"

namespace score_reader::assembly::stages {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;

namespace {

// The clef in force at the end of a bar.
std::optional<notation::ClefOnLine> end_clef(const At& a, const std::optional<Attrs>& attrs) {
  const MeasureMusic* r = notation::reading_of(a.measure->music);
  if (r && !r->written.clef && !r->written.clef_changes.empty()) return r->written.clef_changes.back().second;
  return attrs ? attrs->clef : std::nullopt;
}

std::optional<Time> time_of(uint64_t beats_num, uint64_t beats_den, uint32_t beat_type, bool cut) {
  if (beats_den == 0 || beats_num % beats_den != 0) return std::nullopt;
  uint64_t beats = beats_num / beats_den;
  if (beats == 0 || beats > UINT32_MAX) return std::nullopt;
  return Time{uint32_t(beats), beat_type, cut, false};
}

std::optional<Time> time_from(Frac len) {
  if (len.den >= 5) return Time{len.num, len.den, false, false};
  return time_of(uint64_t(4) * len.num, len.den, 4, false);
}

}  // namespace

std::optional<Attrs> attrs_of(Run& run, std::size_t k, std::size_t j, const std::vector<Frac>& candidates) {
  const Measure& m = *run.at(k, j).measure;
  auto fail = [&](Why w) -> std::optional<Attrs> {
    run.block(k, j, w);
    return std::nullopt;
  };
  if (m.music.index() == 1) {
    Why w = why(WhyKind::Unread);
    w.reason = std::get<notation::Err>(m.music).reason;
    return fail(w);
  }
  const MeasureMusic& r = std::get<notation::Ok>(m.music).music;
  const notation::Written& w = r.written;
  if (!w.complete) return fail(why(WhyKind::Unspelled));
  Attrs a;
  bool has_notes = !r.notes.empty() || !r.held.empty();
  if (w.key) {
    a.key = fifths_of(*w.key);
    if (!a.key) {
      a.key = 0;
      a.key_alters = *w.key;
    }
  } else if (has_notes || !r.graces.empty()) {
    return fail(why(WhyKind::KeyUnknown));
  }
  if (!w.clef_changes.empty())
    a.clef = w.clef ? *w.clef : w.clef_changes.front().second;
  else if (w.clef)
    a.clef = *w.clef;
  else if (!empty_for_attrs(r))
    return fail(why(WhyKind::ClefUnknown));
  std::optional<Time> t;
  if (w.meter) {
    const notation::WrittenMeter& mt = *w.meter;
    if (mt.cut) {
      Frac len = r.length == Frac::make(2, 1) ? Frac::make(2, 1) : mt.len;
      t = time_of(uint64_t(2) * len.num, len.den, 2, true);
    } else if (mt.in_threes) {
      if (mt.in_threes->num != 1) return fail(why(WhyKind::TimeUnknown));
      uint32_t u = mt.in_threes->den;
      t = time_of(uint64_t(mt.len.num) * u, mt.len.den, u, false);
    } else if (mt.beat_type && *mt.beat_type > 0) {
      // The lower number the page prints: 2/2 stays 2/2 and 3/2 stays 3/2.
      t = time_of(uint64_t(mt.len.num) * *mt.beat_type, mt.len.den, *mt.beat_type, false);
      if (!t) t = time_from(mt.len);
    } else {
      t = time_from(mt.len);
    }
  } else if (!empty_for_attrs(r) && std::find(candidates.begin(), candidates.end(), r.length) != candidates.end()) {
    t = time_from(r.length);
    if (t) t->unprinted = true;
  } else if (!empty_for_attrs(r) && m.expected && m.expected->num != 0) {
    // A reading that names no meter still knows the length the time signature in force asks
    // for; the signature itself stays unwritten, as its grouping is not known.
    t = time_from(*m.expected);
    if (t) t->unprinted = true;
  }
  // A bar that holds only rests (a whole-bar rest, an empty bar) names no meter of its own: it
  // takes the one in force from its neighbours, as it takes their key and clef, instead of being
  // held back as a bar whose time is unknown.
  if (!t && !w.meter && empty_for_attrs(r)) return std::nullopt;
  if (!t || t->beat_type == 0) return fail(why(WhyKind::TimeUnknown));
  a.time = *t;
  a.length = Frac::make(t->beats, t->beat_type);
  return a;
}

// Fills the attributes of bars that say nothing from their neighbours; false when some stay
// unknown.
bool fill_attrs(Run& run) {
  for (std::size_t k = 0; k < run.positions; ++k) {
    auto& list = run.attrs[k];
    for (std::size_t j = 1; j < run.nbars; ++j)
      if (!list[j] && list[j - 1]) {
        Attrs a = *list[j - 1];
        a.clef = end_clef(run.at(k, j - 1), list[j - 1]);
        list[j] = a;
      }
    for (std::size_t j = run.nbars; j-- > 1;)
      if (!list[j - 1] && list[j]) list[j - 1] = list[j];
    std::optional<int32_t> key;
    for (std::size_t j = 0; j < run.nbars; ++j) {
      if (!list[j]) continue;
      if (list[j]->key)
        key = list[j]->key;
      else
        list[j]->key = key;
    }
    for (std::size_t j = run.nbars; j-- > 1;)
      if (list[j - 1] && !list[j - 1]->key && list[j]) list[j - 1]->key = list[j]->key;
    for (std::size_t j = 1; j < run.nbars; ++j)
      if (list[j] && !list[j]->clef) list[j]->clef = end_clef(run.at(k, j - 1), list[j - 1]);
    for (std::size_t j = run.nbars; j-- > 1;)
      if (list[j - 1] && !list[j - 1]->clef && list[j]) list[j - 1]->clef = list[j]->clef;
  }
  // A bar that prints no signature of its own keeps the one printed before it while its length
  // is that signature's: the meter is written where the page prints it, not again at each bar
  // whose reading names none.
  for (std::size_t k = 0; k < run.positions; ++k) {
    std::optional<Time> printed;
    for (std::size_t j = 0; j < run.nbars; ++j) {
      auto& a = run.attrs[k][j];
      if (!a) continue;
      if (!a->time.unprinted)
        printed = a->time;
      else if (printed && printed->beat_type != 0 && Frac::make(printed->beats, printed->beat_type) == a->length)
        a->time = *printed;
    }
  }
  if (run.filter)
    for (std::size_t k = 0; k < run.positions; ++k) {
      auto& list = run.attrs[k];
      if (std::any_of(list.begin(), list.end(), [](const auto& a) { return a.has_value(); })) continue;
      for (std::size_t j = 0; j < run.nbars; ++j)
        for (std::size_t o = 0; o < run.positions; ++o)
          if (o != k && run.attrs[o][j]) {
            Attrs a;
            a.time = run.attrs[o][j]->time;
            a.length = run.attrs[o][j]->length;
            list[j] = a;
            break;
          }
    }
  for (std::size_t k = 0; k < run.positions; ++k)
    for (std::size_t j = 0; j < run.nbars; ++j)
      if (!run.attrs[k][j]) {
        // A bar whose time nothing can give: a real blocker at the first such bar, never an
        // empty list of places.
        const At& a = run.at(k, j);
        run.blockers.push_back({a.page, a.staff, a.measure->x0, why(WhyKind::TimeUnknown)});
        return false;
      }
  return true;
}

}  // namespace score_reader::assembly::stages
