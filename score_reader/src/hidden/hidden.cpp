/*
 * Turns the part of a page under a rectangle into a timed list of notes. The entry function at the
 * end picks the staves the rectangle meets, decides which of their systems count, and has one
 * Player walk these staff by staff, laying the covered measures end to end. The staves of a system
 * start at the same time, and the next system starts at the latest end among them. Open ties pass
 * from system to system by the staff's position, so next_system must follow the last staff of each
 * system. The level, 0 to 3, sets what a measure without a full reading becomes: a refusal, its
 * partial notes, or silence of the right length.
 */
#include "score_reader/src/hidden/hidden.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "score_reader/src/staff_reading/graces.hpp"
#include "score_reader/src/staff_reading/salvage.hpp"

namespace score_reader::hidden {
namespace {

using notation::MeasureMusic;

bool drums(const MeasureMusic& r) { return r.written.drums.has_value(); }

// Tells whether a measure refused for this reason may still use its partial reading. A harmonic
// allows it at level 2 only; reasons not listed never do.
bool partial_allowed(Unplayable k, std::uint8_t level) {
  switch (k) {
    case Unplayable::UnknownGlyph:
    case Unplayable::GraceOrCue:
    case Unplayable::UnreadNote:
    case Unplayable::DoesNotFill:
    case Unplayable::TabDisagrees: return true;
    case Unplayable::Harmonic: return level == 2;
    default: return false;
  }
}

// A staff the rectangle meets, as an index into page.staves, with the height they share; the
// heights weigh the systems against each other.
struct Hit {
  std::uint64_t staff = 0;
  float overlap = 0;
};

// Negative when the two ranges are apart: 0 to 10 against 14 to 20 gives -4.
float vertical_overlap(float a0, float a1, float b0, float b1) { return std::min(a1, b1) - std::max(a0, b0); }

// A measure counts when at least half its width is under the rectangle: one from 100 to 200 is
// covered by a rectangle that starts at 150 and runs past its end.
bool covered(const Measure& m, Rectangle r) {
  const float over = std::max(0.0f, std::min(m.x1, r.right) - std::max(m.x0, r.left));
  return over >= (m.x1 - m.x0) / 2;
}

// The walk over the chosen systems.
class Player {
 public:
  // Keeps a reference, so the page must outlive the player.
  Player(const PageNotation& page, std::uint8_t level) : page_(page), level_(level) {}

  // Once set, the walk stops and out is incomplete; the caller has to check it after each staff.
  std::optional<Unplayable> failed;
  HiddenMusic out;
  // The reason reported when nothing at all could be played.
  std::optional<Unplayable> first_refusal;
  bool played_any = false;

  // Plays the covered measures of one staff from `start`; returns the staff's end.
  Frac staff(std::uint64_t s, const std::vector<std::size_t>& bars, Frac start, std::size_t position,
             bool first_walked) {
    Frac t = start;
    staff_ = s;
    first_in_system_ = true;
    // Starts empty and is filled only if the last bar is played, so no tie crosses to the next
    // system from a silent or empty bar.
    open_ties_now_[position] = {};
    for (std::size_t k = 0; k < bars.size() && !failed; ++k) {
      const Measure& m = page_.measures[bars[k]];
      out.bar_starts.push_back({s, t, m.x0});
      const bool last = k + 1 == bars.size();
      std::optional<std::vector<std::size_t>> ties;
      bar(m, t, position, first_walked, last, ties);
      if (last && ties) open_ties_now_[position] = *ties;
    }
    return t;
  }

  // Ends a system. The map moved from is cleared before it is used again. The notes in all_ stay,
  // since the saved ties are indexes into it.
  void next_system() {
    open_ties_before_ = std::move(open_ties_now_);
    open_ties_now_.clear();
    notes_this_.clear();
  }

  // Until this call out.notes is empty. Afterwards the saved indexes point at nothing, so it comes
  // after the last staff.
  void finish_notes() { out.notes = std::move(all_); }

 private:
  const PageNotation& page_;
  std::uint8_t level_;
  std::uint64_t staff_ = 0;
  bool first_in_system_ = true;
  // The staff's place counted from the first staff of its system; it finds the same staff again in
  // the next system.
  std::size_t position_ = 0;
  // Every note produced; per position in the system, the indexes of the staff's notes in this
  // system and of its open ties at the end of the system before.
  std::vector<HiddenNote> all_;
  // Indexes, not pointers, because all_ may move its notes as it grows.
  std::map<std::size_t, std::vector<std::size_t>> notes_this_;
  std::map<std::size_t, std::vector<std::size_t>> open_ties_before_, open_ties_now_;

  // Records a measure whose result is not a full reading; silent tells that its time passes
  // without notes.
  void unverified(const Measure& m, bool silent, Unplayable why) {
    out.unverified.push_back({m.culprit_x, 0, staff_, m.x0, m.x1, silent, why});
  }

  // Handles one measure and moves t to its end. A full reading is played at every level; anything
  // else is settled by the reason and the level.
  void bar(const Measure& m, Frac& t, std::size_t position, bool first_walked, bool last,
           std::optional<std::vector<std::size_t>>& ties) {
    position_ = position;
    if (const MeasureMusic* r = notation::reading_of(m.music)) {
      // Counted on the first staff walked in a system only, so a bar is not counted once per
      // staff.
      if (first_walked) ++out.bars_read;
      play(*r, m, t, last, ties);
      return;
    }
    const Unplayable k = std::get<notation::Err>(m.music).reason;
    // An empty measure is no refusal, even at level 0. Level 2 lets its length pass; at the other
    // levels it takes no time and the next bar starts where it did.
    if (k == Unplayable::Empty) {
      if (level_ == 2)
        if (auto l = bar_length(page_, m)) {
          t += *l;
          first_in_system_ = false;
        }
      return;
    }
    if (level_ == 0) {
      failed = k;
      return;
    }
    if (!first_refusal) first_refusal = k;
    const bool has_partial = m.partial && m.expected;
    const bool may = has_partial && partial_allowed(k, level_);
    if (level_ == 2) {
      // Level 2 accepts any length it can get, even a neighbour's. Without one the following bars
      // could not be placed, so only then does it fail.
      std::optional<Frac> l = m.expected;
      if (!l && m.partial) l = m.partial->length;
      if (!l) l = bar_length(page_, m);
      if (!l) {
        failed = k;
        return;
      }
      // Notes in by_eye take precedence over the partial reading.
      if (!m.by_eye.empty()) {
        play(staff_reading::from_eye(m.by_eye, *l), m, t, last, ties);
        unverified(m, false, k);
      } else if (may) {
        play(*m.partial, m, t, last, ties);
        unverified(m, false, k);
      } else {
        silent(m, *l, t, k);
      }
      return;
    }
    if (k == Unplayable::Harmonic && has_partial) {
      silent(m, *m.expected, t, k);
    } else if (may) {
      // Level 3 lets the time of the partial reading pass but adds no notes from it, and
      // played_any stays as it was.
      if (level_ == 3) {
        t += m.partial->length;
        first_in_system_ = false;
      } else {
        play(*m.partial, m, t, last, ties);
      }
      unverified(m, false, k);
    } else if (m.expected) {
      silent(m, *m.expected, t, k);
    } else {
      // With no expected length the start of the next bar is unknown.
      failed = k;
    }
  }

  // The index is taken before the note is appended, so it is the new note's own place in all_.
  void add(HiddenNote h, std::vector<std::size_t>& mine) {
    mine.push_back(all_.size());
    all_.push_back(std::move(h));
  }

  // Time passes without notes. The bar still counts as the first of the system, so held notes in
  // the next one no longer look to the system before.
  void silent(const Measure& m, Frac l, Frac& t, Unplayable k) {
    unverified(m, true, k);
    t += l;
    first_in_system_ = false;
  }

  void play(const MeasureMusic& r, const Measure& m, Frac& t, bool last,
            std::optional<std::vector<std::size_t>>& ties) {
    played_any = true;
    std::vector<std::size_t>& mine = notes_this_[position_];
    // A drum reading takes up its time and counts as played, but gives no notes.
    if (drums(r)) {
      t += r.length;
      first_in_system_ = false;
      return;
    }
    // Builds a note from the bar's start t, so it must be used before t moves on. Without a head
    // the note is placed at the bar's left edge with y = 0.
    auto make = [&](const notation::NoteEvent& n, std::optional<notation::Point> head) {
      HiddenNote h;
      h.staff = staff_;
      h.onset = t + n.onset;
      h.dur = n.dur;
      h.midi = n.midi;
      h.voice = n.voice;
      h.x = head ? head->first : m.x0;
      h.y = head ? head->second : 0.0f;
      h.clef = m.clef;
      return h;
    };
    // Held notes lengthen the note they continue instead of sounding again. If a note of 1/4 at
    // 3/4 ends at 1 and the bar starting at 1 holds the same pitch for 1/2, the note becomes 3/4
    // long.
    for (std::size_t i = 0; i < r.held.size(); ++i) {
      const notation::NoteEvent& n = r.held[i];
      HiddenNote* found = nullptr;
      const std::vector<std::size_t>* look = &mine;
      static const std::vector<std::size_t> none;
      // In the first bar of a system the earlier note lies in the system before, among the open
      // ties at the same position; later bars search this staff's own notes.
      if (first_in_system_) {
        auto ties = open_ties_before_.find(position_);
        look = ties != open_ties_before_.end() ? &ties->second : &none;
      }
      for (std::size_t idx : *look) {
        HiddenNote& c = all_[idx];
        // The pitch must match and the note must end exactly where this bar starts; fractions make
        // that test exact.
        if (c.midi == n.midi && c.onset + c.dur == t) {
          found = &c;
          break;
        }
      }
      if (found) {
        found->dur += n.dur;
      } else {
        // Nothing to continue, as when the earlier note lies outside the rectangle, so the note
        // starts here.
        std::optional<notation::Point> head;
        if (i < r.held_heads.size()) head = r.held_heads[i];
        add(make(n, head), mine);
      }
    }
    const auto sounding = staff_reading::played(r);
    for (const auto& [g, head] : sounding.graces) add(make(g, head), mine);
    for (std::size_t i = 0; i < sounding.notes.size(); ++i) {
      std::optional<notation::Point> head;
      if (i < r.heads.size()) head = r.heads[i];
      HiddenNote h = make(sounding.notes[i], head);
      // Ornaments name their note by its index; the first one found for a note is used.
      for (const auto& [note, orn] : r.ornaments)
        if (note == i) {
          h.ornament = orn;
          break;
        }
      add(h, mine);
    }
    t += r.length;
    first_in_system_ = false;
    // Runs after t has moved to the bar's end: a tie stays open only for a note of the tied pitch
    // that ends exactly there.
    if (last) {
      std::vector<std::size_t> list;
      for (const notation::NoteEvent& n : r.tied_out)
        for (std::size_t j : mine)
          if (all_[j].midi == n.midi && all_[j].onset + all_[j].dur == t) {
            list.push_back(j);
            break;
          }
      ties = std::move(list);
    }
  }
};

}  // namespace

// The measure's length: its expected one, else that of its partial reading, else that of the
// nearest measure on the same staff that has one. For a measure at 300, a neighbour at 200 wins
// over one at 420. Nothing when the staff offers none.
std::optional<Frac> bar_length(const PageNotation& page, const Measure& m) {
  if (m.expected) return m.expected;
  if (m.partial) return m.partial->length;
  const Measure* best = nullptr;
  float best_d = 0;
  for (const Measure& c : page.measures) {
    if (c.staff != m.staff) continue;
    // Skipping measures with neither value is what lets the last line use the reading without a
    // check.
    if (!c.expected && !notation::reading_of(c.music)) continue;
    const float d = std::fabs(c.x0 - m.x0);
    if (!best || d < best_d) {
      best = &c;
      best_d = d;
    }
  }
  if (!best) return std::nullopt;
  if (best->expected) return best->expected;
  return notation::reading_of(best->music)->length;
}

std::variant<HiddenMusic, Unplayable> hidden_music_with_tolerance(const PageNotation& page, Rectangle rect,
                                                                  std::uint8_t level) {
  // Levels above 3 are treated as level 1.
  if (level > 3) level = 1;
  std::vector<Hit> hits;
  for (std::uint64_t i = 0; i < page.staves.size(); ++i) {
    const notation::Staff& s = page.staves[i];
    const float h = s.bottom - s.top;
    if (!(std::max(s.x0, rect.left) < std::min(s.x1, rect.right))) continue;
    // The staff's band is widened by half its height on both sides, and a third of the height must
    // be shared. A staff from 100 to 140 has the band 80 to 160: a rectangle from 145 to 170
    // shares 15 and hits, one from 150 shares 10 and does not.
    const float over = vertical_overlap(s.top - h / 2, s.bottom + h / 2, rect.top, rect.bottom);
    if (over > 0 && over >= h / 3) hits.push_back({i, over});
  }
  // A tab staff counts as a hit on its notation staff, with a narrower margin. The larger overlap
  // is kept, not the sum, so a staff with a tab does not weigh double.
  for (const notation::TabStaff& tab : page.tabs) {
    const float h = tab.bottom - tab.top;
    if (!(std::max(tab.x0, rect.left) < std::min(tab.x1, rect.right))) continue;
    const float over = vertical_overlap(tab.top - h / 6, tab.bottom + h / 6, rect.top, rect.bottom);
    if (!(over > 0 && over >= h / 3) || tab.staff >= page.staves.size()) continue;
    auto it = std::find_if(hits.begin(), hits.end(), [&](const Hit& x) { return x.staff == tab.staff; });
    if (it == hits.end())
      hits.push_back({tab.staff, over});
    else
      it->overlap = std::max(it->overlap, over);
  }
  if (hits.empty()) return Unplayable::Empty;
  // Tabs may have added staves out of order. The list of systems below drops only neighbouring
  // repeats, so it needs staff order.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.staff < b.staff; });

  std::vector<std::uint64_t> order;  // systems of the hits, in staff order, repeats dropped
  std::map<std::uint64_t, float> totals;
  for (const Hit& x : hits) {
    const std::uint64_t sys = page.staves[x.staff].system;
    if (order.empty() || order.back() != sys) order.push_back(sys);
    totals[sys] += x.overlap;
  }
  std::uint64_t chosen = order.front();
  {
    bool have = false;
    float best = 0;
    for (std::uint64_t sys : order) {
      const float v = totals[sys];
      // The system with the largest total overlap is chosen; on a tie the later one wins.
      if (!have || std::strong_order(v, best) >= 0) {
        chosen = sys;
        best = v;
        have = true;
      }
    }
  }
  auto measures_of = [&](std::uint64_t staff) {
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < page.measures.size(); ++i)
      if (page.measures[i].staff == staff) all.push_back(i);
    return all;
  };
  // Besides the chosen system, another is kept only if the rectangle spans at least two thirds of
  // the bare height of one of its staves, without the margin used for hits.
  std::vector<std::uint64_t> kept;
  for (std::uint64_t sys : order) {
    bool keep = sys == chosen;
    for (const Hit& x : hits) {
      const notation::Staff& s = page.staves[x.staff];
      if (keep || s.system != sys) continue;
      const float h = s.bottom - s.top;
      if (std::max(s.x0, rect.left) < std::min(s.x1, rect.right) &&
          vertical_overlap(s.top, s.bottom, rect.top, rect.bottom) >= h * 2 / 3)
        keep = true;
    }
    if (keep) kept.push_back(sys);
  }
  // Several systems are played together only if every measure of their hit staves is covered.
  // Uncovered bars are skipped, so the music of the next system would otherwise start too early.
  if (kept.size() > 1) {
    bool full = true;
    for (const Hit& x : hits) {
      if (std::find(kept.begin(), kept.end(), page.staves[x.staff].system) == kept.end()) continue;
      const auto all = measures_of(x.staff);
      if (all.empty()) full = false;
      for (std::size_t i : all)
        if (!covered(page.measures[i], rect)) full = false;
    }
    if (!full) kept = {chosen};
  }

  Player player(page, level);
  Frac t;
  for (std::uint64_t sys : kept) {
    const Frac start = t;
    Frac end = start;
    // The system's first staff on the page, hit or not, so that positions agree between systems:
    // in a system of staves 4 and 5 a hit on 5 alone still has position 1.
    std::uint64_t first_staff = 0;
    for (std::uint64_t i = 0; i < page.staves.size(); ++i)
      if (page.staves[i].system == sys) {
        first_staff = i;
        break;
      }
    bool first_walked = true;
    for (const Hit& x : hits) {
      if (page.staves[x.staff].system != sys) continue;
      std::vector<std::size_t> bars;
      for (std::size_t i : measures_of(x.staff))
        if (covered(page.measures[i], rect)) bars.push_back(i);
      // The player lays bars end to end in the order given, so they must run from left to right.
      std::stable_sort(bars.begin(), bars.end(), [&](std::size_t a, std::size_t b) {
        return std::strong_order(page.measures[a].x0, page.measures[b].x0) < 0;
      });
      const Frac e = player.staff(x.staff, bars, start, x.staff - first_staff, first_walked);
      if (player.failed) return *player.failed;
      // Staves may differ in length; the longest sets where the next system starts.
      if (e > end) end = e;
      player.out.staves.push_back(x.staff);
      first_walked = false;
    }
    player.next_system();
    t = end;
  }
  // When nothing was played the answer is a reason, not an empty result. Level 2 returns its
  // result even if it is silent throughout.
  if (!player.played_any && level != 2) return player.first_refusal.value_or(Unplayable::Empty);
  player.finish_notes();
  HiddenMusic out = std::move(player.out);
  // Notes were produced staff by staff; here they are put in order of time, then pitch, then
  // staff.
  std::stable_sort(out.notes.begin(), out.notes.end(), [](const HiddenNote& a, const HiddenNote& b) {
    if (a.onset != b.onset) return a.onset < b.onset;
    if (a.midi != b.midi) return a.midi < b.midi;
    return a.staff < b.staff;
  });
  out.length = t;
  return out;
}

}  // namespace score_reader::hidden
