/*
 * Turns vertical lines into bar lines, then settles the music of the bars by comparing them with
 * each other. The first functions work on drawn geometry measured in staff spaces (sp), with y
 * growing downward, and use head_at and hangs to tell stems from bar lines. The later ones edit
 * Measure objects in place: bars whose lengths disagree go through refuse_keeping_reading,
 * play_repeats copies music forward, and anchor_held applies held_over until no more pending bars
 * can be placed.
 */
#include "score_reader/src/page_reading/bars.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/staff_reading/voices.hpp"

namespace score_reader::page_reading::bars {
namespace {

float right_of(const G& g) { return g.width2 > 0 ? g.x + g.width2 : g.x + g.width; }

bool is_head(const G& g) { return g.symbol.is_note_head(); }

// A head of a staff whose space is `sp` hangs at the end E of a line at x.
bool hangs(const G& g, float x, float e, float sp) {
  if (!is_head(g) || !(std::fabs(g.y - e) < 0.7f * sp)) return false;
  // The line may touch the head's left or right edge. With sp 10 and a head from 50 to 62, lines
  // at 53 and 59 match, while one at 56 does not.
  return std::fabs(x - g.x) < 0.35f * sp ||
         std::min(std::fabs(x - (g.x + g.width)), std::fabs(x - right_of(g))) < 0.35f * sp;
}

}  // namespace

// Tells whether a head sits at the end end_y of the line at x, which makes the line a stem. It
// differs from hangs on the right edge only: half heads can get a wider tolerance, and a head with
// a stem of its own can be passed over.
bool head_at(const StaffPt& s, std::span<const G> glyphs, std::span<const Plumb> lines, Flavour flavour, float x,
             float top, float bottom, float end_y) {
  const float sp = s.sp;
  const bool sticks_out = top < s.top - 0.3f * sp || bottom > s.bottom + 0.3f * sp;
  const bool exact = flavour != 2 && std::fabs(top - s.top) < 0.1f * sp && std::fabs(bottom - s.bottom) < 0.1f * sp;
  const bool wide = flavour == 0 && sticks_out;
  for (const G& g : glyphs) {
    if (!is_head(g) || !(std::fabs(g.y - end_y) < 0.7f * sp)) continue;
    if (std::fabs(x - g.x) < 0.35f * sp) return true;
    const float tol = wide && g.symbol == symbols::Symbol::head(symbols::Head::Half) ? 0.45f * sp : 0.35f * sp;
    if (!(std::min(std::fabs(x - (g.x + g.width)), std::fabs(x - right_of(g))) < tol)) continue;
    if (exact && !lines.empty()) {
      // Looks for another line that already serves as this head's stem: right of the head's
      // middle, clearly left of x, ending at the head and rising over 1.5 spaces above it. Such a
      // head does not rule out the line at x.
      const bool own_stem = std::any_of(lines.begin(), lines.end(), [&](const Plumb& p) {
        return p.x > g.x + g.width / 2 && p.x < x - 0.2f * sp && std::fabs(p.bottom - g.y) < 0.3f * sp &&
               g.y - p.top > 1.5f * sp;
      });
      if (own_stem) continue;
    }
    return true;
  }
  return false;
}

// Keeps the lines that span staff i and carry no head, thins them, and closes the staff at its
// right edge. The result is ascending and never empty.
std::vector<float> barlines(std::size_t i, std::span<const StaffPt> staves, std::span<const std::vector<G>> glyphs,
                            std::span<const Plumb> lines, Flavour flavour) {
  const StaffPt& s = staves[i];
  const float sp = s.sp;
  const float tol = s.lines == 1 ? 1.3f * sp : 0.3f * sp;
  static const std::vector<G> none;
  const std::vector<G>& own = i < glyphs.size() ? glyphs[i] : none;
  auto near_a_staff_line = [&](float e, float within) {
    return std::any_of(staves.begin(), staves.end(), [&](const StaffPt& t) {
      return std::fabs(e - t.top) < within * t.sp || std::fabs(e - t.bottom) < within * t.sp;
    });
  };
  std::vector<float> xs;
  for (const Plumb& l : lines) {
    if (!(l.x > s.x0 + sp && l.x < s.x1 + 1.0f)) continue;
    if (!(l.top <= s.top + tol && l.bottom >= s.bottom - tol)) continue;
    if (head_at(s, own, lines, flavour, l.x, l.top, l.bottom, l.top) ||
        head_at(s, own, lines, flavour, l.x, l.top, l.bottom, l.bottom))
      continue;
    // A C clef drawn as shapes (abcm2ps's) has the thick bar across the staff as a line of its own.
    if (std::any_of(own.begin(), own.end(), [&](const G& g) {
          return g.symbol.is(symbols::SymbolKind::Clef) && l.x > g.x && l.x < g.x + g.width;
        }))
      continue;
    bool stem = false;
    for (std::size_t k = 0; k < staves.size() && k < glyphs.size() && !stem; ++k) {
      // head_at has dealt with this staff's own heads. Here the heads of other staves are tried,
      // since a stem can cross this staff on its way from one of them.
      if (k == i || glyphs[k].empty()) continue;
      for (float e : {l.top, l.bottom}) {
        // An end by a staff's outer line is a bar line's, unless the line's other end misses
        // every staff's outer line: a stem from a head near a line to a beam just beyond the staff
        // below, whose stems cross that staff whole.
        const float other = e == l.top ? l.bottom : l.top;
        if (near_a_staff_line(e, 0.5f) && near_a_staff_line(other, 0.1f)) continue;
        if (std::any_of(glyphs[k].begin(), glyphs[k].end(), [&](const G& g) { return hangs(g, l.x, e, sp); }))
          stem = true;
      }
    }
    if (!stem) xs.push_back(l.x);
  }
  std::sort(xs.begin(), xs.end(), [](float a, float b) { return std::strong_order(a, b) < 0; });
  std::vector<float> out;
  for (float x : xs) {
    // A close line replaces the one before it, so a run collapses to its rightmost. With sp 10,
    // lines at 100, 112 and 124 leave only 124, as each step of 12 is under 15.
    if (!out.empty() && x - out.back() < 1.5f * sp)
      out.back() = x;
    else
      out.push_back(x);
  }
  // The staff's end is added unless a line already stands near it. It is stored as exactly s.x1,
  // which the equality test in drop_empty_end relies on.
  if (out.empty() || s.x1 - out.back() > 1.5f * sp) out.push_back(s.x1);
  return out;
}

void drop_empty_end(const StaffPt& s, std::span<const G> glyphs, std::vector<float>& bar_lines) {
  if (bar_lines.size() < 2 || bar_lines.back() != s.x1) return;
  const float last = bar_lines[bar_lines.size() - 2];
  const bool music = std::any_of(glyphs.begin(), glyphs.end(), [&](const G& g) {
    using symbols::SymbolKind;
    return g.x > last && (is_head(g) || g.symbol.is(SymbolKind::Rest) || g.symbol.is(SymbolKind::BreveRest) ||
                          g.symbol.is(SymbolKind::BarRest) || g.symbol.is(SymbolKind::BarRepeat));
  });
  if (!music) bar_lines.pop_back();
}

// Gives both neighbours of a gap the bar lines drawn only between them, and returns which staves
// gained any. Staves must come from top to bottom, since a pair counts only when the second starts
// below the first. With fewer than two staves bar_lines is left untouched.
std::vector<bool> mensurstriche(std::span<const StaffPt> staves, std::span<const std::vector<G>> glyphs,
                                std::span<const Plumb> lines, std::vector<std::vector<float>>& bar_lines) {
  std::vector<bool> flags(staves.size(), false);
  if (staves.size() < 2) return flags;
  static const std::vector<G> none;
  auto glyphs_of = [&](std::size_t u) -> const std::vector<G>& { return u < glyphs.size() ? glyphs[u] : none; };
  if (bar_lines.size() < staves.size()) bar_lines.resize(staves.size());
  for (std::size_t t = 0; t + 1 < staves.size(); ++t) {
    const StaffPt& a = staves[t];
    const StaffPt& b = staves[t + 1];
    if (!(b.top > a.bottom)) continue;
    const float msp = std::min(a.sp, b.sp);
    std::vector<float> gap;
    for (const Plumb& l : lines) {
      if (!(std::fabs(l.top - a.bottom) <= 0.3f * msp && std::fabs(l.bottom - b.top) <= 0.3f * msp)) continue;
      if (!(l.x > std::max(a.x0, b.x0) + msp && l.x < std::min(a.x1, b.x1) - msp)) continue;
      bool head = false;
      for (std::size_t u : {t, t + 1})
        for (float e : {l.top, l.bottom})
          for (const G& g : glyphs_of(u)) head = head || hangs(g, l.x, e, staves[u].sp);
      if (!head) gap.push_back(l.x);
    }
    for (std::size_t u : {t, t + 1}) {
      const float sp = staves[u].sp;
      std::vector<float> fresh;
      // Only lines at least 1.5 spaces from those the staff has are new. A middle staff is visited
      // for the gap above and then the gap below, so a line at the same x in both is added once.
      for (float x : gap)
        if (std::all_of(bar_lines[u].begin(), bar_lines[u].end(),
                        [&](float have) { return std::fabs(have - x) >= 1.5f * sp; }))
          fresh.push_back(x);
      if (fresh.empty()) continue;
      std::vector<float> all = bar_lines[u];
      all.insert(all.end(), fresh.begin(), fresh.end());
      std::sort(all.begin(), all.end(), [](float p, float q) { return std::strong_order(p, q) < 0; });
      std::vector<float> kept;
      for (float x : all)
        if (kept.empty() || !(x - kept.back() < 1.5f * sp)) kept.push_back(x);
      bar_lines[u] = std::move(kept);
      flags[u] = true;
    }
  }
  return flags;
}

// Takes a bar's music away but keeps what was read: clipped into partial when a length is
// expected, otherwise as heads in left_out. The refusal must be written last, because r points
// into m.music. A bar without a reading keeps its partial and left_out.
void refuse_keeping_reading(Measure& m) {
  if (const notation::MeasureMusic* r = notation::reading_of(m.music)) {
    if (m.expected) {
      m.partial = staff_reading::clip(*r, m.expected);
    } else {
      m.left_out = r->heads;
      m.partial.reset();
    }
  }
  m.music = notation::refusal(notation::Unplayable::DoesNotFill);
}

// Compares bars that start at the same place in a system, on flagged staves only, and refuses
// those that differ from the majority length.
void share_bar_lengths(std::vector<Measure>& measures, const std::vector<bool>& flags,
                       const std::vector<std::uint64_t>& system_of_staff) {
  struct Group {
    std::uint64_t system = 0;
    float x0 = 0;
    std::vector<std::size_t> members;
  };
  std::vector<Group> groups;
  for (std::size_t i = 0; i < measures.size(); ++i) {
    const Measure& m = measures[i];
    if (m.staff >= flags.size() || !flags[m.staff]) continue;
    const std::uint64_t sys = m.staff < system_of_staff.size() ? system_of_staff[m.staff] : m.staff;
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const Group& x) { return x.system == sys && std::fabs(x.x0 - m.x0) < 0.004f; });
    if (g == groups.end())
      groups.push_back({sys, m.x0, {i}});
    else
      g->members.push_back(i);
  }
  for (const Group& g : groups) {
    std::vector<std::pair<std::size_t, Frac>> read;
    for (std::size_t i : g.members)
      if (const notation::MeasureMusic* r = notation::reading_of(measures[i].music)) read.push_back({i, r->length});
    std::optional<Frac> majority;
    for (const auto& [i, len] : read) {
      const auto count = std::count_if(read.begin(), read.end(), [l = len](const auto& o) { return o.second == l; });
      // More than half must agree: 1, 1 and 3/4 settle on 1, and a lone reading stands, but two
      // different lengths have no majority and both are refused.
      if (2 * std::size_t(count) > read.size()) {
        majority = len;
        break;
      }
    }
    for (const auto& [i, len] : read)
      if (!majority || len != *majority) refuse_keeping_reading(measures[i]);
  }
}

// Compares bars within a group of at least two staves, where both bar edges must match. Bars with
// an expected length vote but are not refused here, and zero-length readings do neither. If every
// bar found has an expected length, nothing is compared.
void agree_unmetered_lengths(std::vector<Measure>& measures, std::span<const notation::IndexRange> groups,
                             const std::vector<std::uint64_t>& system_of_staff) {
  auto group_of = [&](std::uint64_t staff) -> std::optional<std::size_t> {
    for (std::size_t g = 0; g < groups.size(); ++g)
      if (groups[g].end - groups[g].start >= 2 && staff >= groups[g].start && staff < groups[g].end) return g;
    return std::nullopt;
  };
  std::vector<bool> done(measures.size(), false);
  for (std::size_t i = 0; i < measures.size(); ++i) {
    if (done[i]) continue;
    const auto g = group_of(measures[i].staff);
    if (!g) continue;
    const std::uint64_t sys = measures[i].staff < system_of_staff.size() ? system_of_staff[measures[i].staff] : 0;
    std::vector<std::size_t> at;
    for (std::size_t j = i; j < measures.size(); ++j) {
      const Measure& m = measures[j];
      const std::uint64_t s = m.staff < system_of_staff.size() ? system_of_staff[m.staff] : 0;
      if (!done[j] && s == sys && group_of(m.staff) == g && std::fabs(m.x0 - measures[i].x0) < 0.004f &&
          std::fabs(m.x1 - measures[i].x1) < 0.004f) {
        at.push_back(j);
        done[j] = true;
      }
    }
    if (at.size() < 2 || std::all_of(at.begin(), at.end(), [&](std::size_t j) { return measures[j].expected.has_value(); }))
      continue;
    std::vector<std::pair<std::size_t, Frac>> read;
    for (std::size_t j : at)
      if (const notation::MeasureMusic* r = notation::reading_of(measures[j].music); r && r->length.num != 0)
        read.push_back({j, r->length});
    std::optional<Frac> majority;
    for (const auto& [j, len] : read) {
      const auto count = std::count_if(read.begin(), read.end(), [l = len](const auto& o) { return o.second == l; });
      if (2 * std::size_t(count) > read.size()) majority = len;
    }
    for (const auto& [j, len] : read)
      if (!measures[j].expected && (!majority || len != *majority)) refuse_keeping_reading(measures[j]);
  }
}

// Finds the commonest length among the bars and makes it the expected one wherever none is set.
void meter_of_paths(std::vector<Measure*>& measures) {
  std::vector<std::pair<Frac, std::size_t>> counts;
  std::size_t votes = 0;
  for (const Measure* m : measures)
    if (const notation::MeasureMusic* r = notation::reading_of(m->music); r && r->length.num != 0) {
      ++votes;
      auto c = std::find_if(counts.begin(), counts.end(), [&](const auto& x) { return x.first == r->length; });
      if (c == counts.end())
        counts.push_back({r->length, 1});
      else
        ++c->second;
    }
  std::optional<std::pair<Frac, std::size_t>> winner;
  for (const auto& c : counts)
    if (!winner || c.second >= winner->second) winner = c;
  // At least three votes and more than half are needed: 3 of 5 is accepted, 2 of 2 and 3 of 6 are
  // not. A tie can never pass the half test, so which of two equal counts wins above makes no
  // difference.
  const bool accepted = winner && winner->second >= 3 && 2 * winner->second > votes;
  for (Measure* m : measures) {
    if (m->expected) continue;
    const notation::MeasureMusic* r = notation::reading_of(m->music);
    if (accepted) {
      // This must come before the refusal, which then clips the reading to the new length instead
      // of keeping only its heads.
      m->expected = winner->first;
      if (r && r->length != winner->first) refuse_keeping_reading(*m);
    } else if (r) {
      refuse_keeping_reading(*m);
    }
  }
}

std::vector<G> drawn_bar_repeats(std::span<const std::array<std::pair<float, float>, 4>> quads, const StaffPt& staff,
                                 std::span<const G> glyphs) {
  std::vector<G> out;
  const float sp = staff.sp, mid = (staff.top + staff.bottom) / 2;
  if (sp <= 0) return out;
  for (const auto& q : quads) {
    std::array<std::pair<float, float>, 4> c = q;
    // Sorting by y separates top corners from bottom ones but leaves left and right open within a
    // pair, so averages and absolute differences are used below.
    std::sort(c.begin(), c.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // c[0], c[1]: the top edge; c[2], c[3]: the bottom edge (y down).
    const float top = (c[0].second + c[1].second) / 2, bottom = (c[2].second + c[3].second) / 2;
    if (std::fabs(c[0].second - c[1].second) > 0.1f * sp || std::fabs(c[2].second - c[3].second) > 0.1f * sp) continue;
    const float height = bottom - top;
    if (height < 1.5f * sp || height > 2.5f * sp || std::fabs((top + bottom) / 2 - mid) > 0.5f * sp) continue;
    const float top_x = (c[0].first + c[1].first) / 2, bottom_x = (c[2].first + c[3].first) / 2;
    const float thick = std::fabs(c[0].first - c[1].first);
    if (top_x - bottom_x < 0.8f * sp || thick < 0.2f * sp || thick > 1.5f * sp) continue;
    const float left = std::min({c[0].first, c[1].first, c[2].first, c[3].first});
    const float right = std::max({c[0].first, c[1].first, c[2].first, c[3].first});
    if (right < staff.x0 || left > staff.x1) continue;
    bool upper = false, lower = false;
    for (const G& g : glyphs) {
      if (!g.symbol.is(symbols::SymbolKind::Dot) && !g.symbol.is(symbols::SymbolKind::RepeatDot)) continue;
      const float cx = g.x + g.width / 2;
      if (cx < left - 1.5f * sp || cx > right + 1.5f * sp) continue;
      // One dot must lie upper left and one lower right of the stroke; a dot exactly on either
      // centre counts for neither.
      if (cx < (left + right) / 2 && g.y < mid && g.y > top - sp) upper = true;
      if (cx > (left + right) / 2 && g.y > mid && g.y < bottom + sp) lower = true;
    }
    if (!upper || !lower) continue;
    out.push_back(G{left, right - left, mid, height, 0, symbols::Symbol::unit(symbols::SymbolKind::BarRepeat)});
  }
  return out;
}

// Fills empty bars under a repeat sign from the bar before, so measures must come in playing
// order.
void play_repeats(std::vector<Measure*>& measures, std::span<const G> glyphs,
                  const std::optional<notation::MeasureMusic>& before, float page_width) {
  std::optional<notation::MeasureMusic> prev = before;
  for (Measure* m : measures) {
    for (const G& g : glyphs) {
      if (!g.symbol.is(symbols::SymbolKind::BarRepeat)) continue;
      const float centre = (g.x + g.width / 2) / page_width;
      if (!(centre > m->x0 && centre < m->x1)) continue;
      if (notation::is_refusal(m->music, notation::Unplayable::Empty) && prev &&
          !(m->expected && *m->expected != prev->length))
        m->music = notation::Ok{*prev};
      break;
    }
    // A filled bar becomes prev in turn, so a row of signs repeats the same music. A bar without a
    // reading clears prev, and a later sign cannot reach back across it.
    if (const notation::MeasureMusic* r = notation::reading_of(m->music))
      prev = *r;
    else
      prev.reset();
  }
}

// Shifts a reading by the time held into the bar, cuts it at len, and returns it with what runs
// over. Length 1 with 1/4 held and len 1 gives an overhang of 1/4. Nothing is returned when the
// total falls short of len, the held time fills the bar, or r already has held notes.
std::optional<HeldOver> held_over(notation::MeasureMusic r, const HeldIn& in, Frac len, bool loose) {
  const Frac total = r.length + in.held;
  if (total < len || in.held >= len || (in.held.num > 0 && !r.held.empty())) return std::nullopt;
  const Frac overhang = total - len;
  for (auto* list : {&r.notes, &r.tied, &r.tied_out})
    for (notation::NoteEvent& n : *list) n.onset = n.onset + in.held;
  r.length = len;
  std::vector<CarriedNote> carried;
  if (overhang.num > 0) {
    std::vector<std::size_t> runners;
    for (std::size_t i = 0; i < r.notes.size(); ++i)
      if (r.notes[i].onset + r.notes[i].dur > len) runners.push_back(i);
    // Unless loose, each note that crosses the bar's end must start before it and last exactly to
    // the end of the overhang.
    if (!loose)
      for (std::size_t i : runners)
        if (r.notes[i].onset >= len || r.notes[i].onset + r.notes[i].dur != total) return std::nullopt;
    for (std::size_t i : runners) {
      notation::NoteEvent& n = r.notes[i];
      CarriedNote c;
      // The carried part starts the next bar and lasts the whole overhang. In the example, a note
      // at 1/2 lasting 1/2 moves to 3/4, keeps 1/4 and carries 1/4.
      c.note = {n.midi, Frac{}, overhang, n.voice};
      if (i < r.heads.size()) c.head = r.heads[i];
      if (i < r.written.steps.size()) c.step = r.written.steps[i];
      carried.push_back(c);
      // Under loose a note may start at or after len; it stays with zero length, so indexes into
      // heads and steps still match.
      n.dur = n.onset < len ? len - n.onset : Frac{};
    }
  }
  if (in.held.num > 0) {
    r.held.clear();
    r.held_heads.clear();
    r.written.held_steps.clear();
    bool all_steps = true;
    for (const CarriedNote& c : in.notes) {
      r.held.push_back({c.note.midi, c.note.onset, in.held, c.note.voice});
      r.held_heads.push_back(c.head);
      // A missing step is stored as 0 to keep the three held lists the same length, and complete
      // then becomes false.
      r.written.held_steps.push_back(c.step.value_or(0));
      all_steps = all_steps && c.step.has_value();
    }
    r.written.complete = r.written.complete && all_steps;
  }
  r.written.unbarred = in.held.num > 0 || overhang.num > 0;
  return HeldOver{std::move(r), {overhang, std::move(carried)}};
}

// Repeats passes over the pending bars, because a placed bar can supply the overhang for the next
// one or aligned onsets for another staff. Each pass with progress removes an entry, so the loop
// ends. Bars that cannot be settled keep their present music.
void anchor_held(std::vector<Measure>& measures, std::vector<Pending> pending,
                 const std::vector<std::uint64_t>& system_of_staff, float tolerance) {
  struct Resolved {
    std::size_t bar;
    Frac overhang;
    std::vector<CarriedNote> carried;
  };
  std::vector<Resolved> resolved;
  auto system_of = [&](std::uint64_t staff) { return staff < system_of_staff.size() ? system_of_staff[staff] : staff; };
  bool progress = true;
  while (progress && !pending.empty()) {
    progress = false;
    for (std::size_t k = 0; k < pending.size();) {
      const Pending& p = pending[k];
      if (p.measure >= measures.size()) {
        ++k;
        continue;
      }
      Measure& m = measures[p.measure];
      std::optional<HeldIn> in;
      bool keep_complete = true;
      for (const Resolved& r : resolved)
        if (p.measure > 0 && r.bar == p.measure - 1 && measures[r.bar].staff == m.staff) {
          in = HeldIn{r.overhang, r.carried};
          break;
        }
      // Without a placed bar before it, the held time comes from other staves of the system: heads
      // at the same x sound together, so an onset of 1/2 there against 1/4 here means 1/4 is held.
      if (!in) {
        const std::size_t n = std::min(p.music.notes.size(), p.music.heads.size());
        std::optional<Frac> offset;
        bool stays = n == 0;
        for (std::size_t i = 0; i < n && !stays; ++i) {
          const float h = p.music.heads[i].first;
          for (const Measure& q : measures) {
            if (stays) break;
            if (q.staff == m.staff || system_of(q.staff) != system_of(m.staff) || !(std::fabs(q.x0 - m.x0) < 0.004f))
              continue;
            const notation::MeasureMusic* qr = notation::reading_of(q.music);
            if (!qr) continue;
            const std::size_t qn = std::min(qr->notes.size(), qr->heads.size());
            for (std::size_t j = 0; j < qn; ++j) {
              if (!(std::fabs(qr->heads[j].first - h) < tolerance)) continue;
              // A negative shift, or two shifts that differ, leaves the bar pending; stays also
              // ends the loops outside this one.
              if (qr->notes[j].onset < p.music.notes[i].onset) {
                stays = true;
                break;
              }
              const Frac d = qr->notes[j].onset - p.music.notes[i].onset;
              if (offset && *offset != d) {
                stays = true;
                break;
              }
              offset = d;
            }
          }
        }
        if (stays || !offset) {
          ++k;
          continue;
        }
        in = HeldIn{*offset, {}};
        // The held notes themselves are unknown here, so a nonzero offset makes the written record
        // incomplete.
        keep_complete = offset->num == 0;
      }
      std::vector<HeldOver> results;
      for (Frac len : p.lengths)
        if (auto r = held_over(p.music, *in, len, p.loose)) results.push_back(std::move(*r));
      // Exactly one length must fit; with none or several the bar waits for another pass.
      if (results.size() != 1) {
        ++k;
        continue;
      }
      HeldOver& r = results.front();
      r.first.written.complete = r.first.written.complete && keep_complete;
      m.music = notation::Ok{std::move(r.first)};
      resolved.push_back({p.measure, r.second.first, std::move(r.second.second)});
      // p refers into pending, so it must not be used after this. k stays put because the next
      // entry moves into its place.
      pending.erase(pending.begin() + std::ptrdiff_t(k));
      progress = true;
    }
  }
}

}  // namespace score_reader::page_reading::bars
