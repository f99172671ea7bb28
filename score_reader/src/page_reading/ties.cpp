/*
 * Decides which arcs on a staff are ties and which note heads they join, then carries the ties
 * into the read bars and over line breaks. ties_of works on geometry alone: each arc goes through
 * an ordered series of rules until one settles it, with Search testing heads against an ArcRules
 * profile. mark_ties works on notes already read, lists them as tied or tied out and passes
 * pitches along. carried_out describes what sounds at a line's end, and take_tied_in applies such
 * a list to the next line; it touches only notes already listed as tied, so those lists must be
 * filled first.
 */
#include "score_reader/src/page_reading/ties.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace score_reader::page_reading {

using notation::Measure;
using notation::MeasureMusic;
using notation::NoteEvent;
using notation::NoteRef;

namespace {

// Gives null for a bar index out of range and for a bar that is not held as a reading. The pointer
// leads into the measures, so changes through it stay and it lasts only while the vector is not
// resized.
MeasureMusic* music_of(std::vector<Measure>& measures, std::size_t b) {
  return b < measures.size() && measures[b].music.index() == 0 ? &std::get<0>(measures[b].music).music : nullptr;
}

void add_once(base::SlimList<NoteEvent>& list, const NoteEvent& n) {
  if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
}

// The staff's next bar after bar b, in page order.
std::optional<std::size_t> next_bar(const std::vector<Measure>& measures, std::size_t b) {
  // The vector holds bars of several staves, so the bar at b + 1 may belong to another staff and
  // the search has to compare staff numbers.
  for (std::size_t k = b + 1; k < measures.size(); ++k)
    if (measures[k].staff == measures[b].staff) return k;
  return std::nullopt;
}

// Whether two notes stand on one staff step; false when either step is unknown.
bool same_step(const MeasureMusic& a, std::size_t i, const MeasureMusic& b, std::size_t j) {
  return i < a.written.steps.size() && j < b.written.steps.size() && a.written.steps[i] == b.written.steps[j];
}

// A head two voices share in unison stands for a note of each, listed in turn: the tie leaves the
// one that ends where the tie arrives (`end`), not merely the first of them.
std::size_t leaving_note(const MeasureMusic& m, std::size_t i, const Frac& end) {
  // Say a quarter and a half share a head at onset 0 and the tie arrives at 1/4. If i is the half,
  // it ends at 1/2, so the loop looks for the same pitch on the same spot ending at 1/4 and gives
  // the quarter. With no such partner, i stands.
  if (i >= m.heads.size() || m.notes[i].onset + m.notes[i].dur == end) return i;
  for (std::size_t j = 0; j < m.notes.size() && j < m.heads.size(); ++j)
    if (j != i && m.notes[j].midi == m.notes[i].midi && m.notes[j].onset + m.notes[j].dur == end &&
        std::fabs(m.heads[j].first - m.heads[i].first) < 0.00001f &&
        std::fabs(m.heads[j].second - m.heads[i].second) < 0.00001f)
      return j;
  return i;
}

}  // namespace

void mark_ties(std::vector<Measure>& measures, const std::vector<std::vector<StaffArc>>& arcs_by_staff,
               std::vector<std::optional<std::vector<LineEnd>>>* line_ends) {
  for (std::size_t staff = 0; staff < arcs_by_staff.size(); ++staff) {
    // The staff's last bar that is not empty: the one whose notes its line ties out.
    std::optional<std::size_t> line_last;
    for (std::size_t b = 0; b < measures.size(); ++b)
      if (measures[b].staff == staff && !notation::is_refusal(measures[b].music, notation::Unplayable::Empty))
        line_last = b;
    // Left to right, so that a note tied on over several bar lines passes the pitch it sounds
    // from bar to bar: a tie out of a bar is met after the tie into it.
    std::vector<const StaffArc*> order;
    for (const StaffArc& a : arcs_by_staff[staff])
      if (a.tie) order.push_back(&a);
    std::stable_sort(order.begin(), order.end(),
                     [](const StaffArc* x, const StaffArc* y) { return layout::total_less(x->rect.left, y->rect.left); });
    for (const StaffArc* arc : order) {
      const StaffArc& a = *arc;
      // Each end is either a note, nothing, or a reason why there is none. Only a note in a bar
      // that was read gives a non-null fm or tm, and the branches below rest on that.
      EndNote from = note_of(measures, staff, a.start), to = note_of(measures, staff, a.end);
      NoteRef* f = std::get_if<NoteRef>(&from);
      const NoteRef* t = std::get_if<NoteRef>(&to);
      MeasureMusic* fm = f ? music_of(measures, f->measure) : nullptr;
      MeasureMusic* tm = t ? music_of(measures, t->measure) : nullptr;
      if (fm) {
        const bool in_bar = tm && t->measure == f->measure;
        // Inside a bar the tie arrives at the onset of its end note; over a bar line the leaving
        // note must last to the end of its own bar.
        f->note = leaving_note(*fm, f->note, in_bar ? tm->notes[t->note].onset : fm->length);
      }
      if (fm && tm) {
        const NoteEvent& x = fm->notes[f->note];
        NoteEvent& y = tm->notes[t->note];
        bool later = f->measure == t->measure ? Frac::compare(x.onset, y.onset) < 0
                                              : next_bar(measures, f->measure) == t->measure;
        // Drops arcs that run backwards or between notes struck together, and those that skip a
        // bar of the staff.
        if (!later) continue;
        if (x.midi != y.midi && f->measure != t->measure && same_step(*fm, f->note, *tm, t->note)) {
          // The tied-in note prints no accidental of its own: it sounds the pitch tied over the
          // bar line, not the key signature's.
          if (line_ends && staff < line_ends->size() && (*line_ends)[staff] && line_last == t->measure)
            for (LineEnd& e : *(*line_ends)[staff])
              if (TiedEnd* u = std::get_if<TiedEnd>(&e);
                  u && u->step == tm->written.steps[t->note] && u->midi == y.midi)
                u->midi = x.midi;
          // Comes after the line-end update, which finds its entry by the old pitch, and before
          // add_once, so that the tied list holds the new one. If 66 is tied over the bar line to
          // a note read as 65 on the same step, that note becomes 66, and a later arc leaving it
          // passes 66 on.
          y.midi = x.midi;
        }
        // Ends that still differ in pitch are no tie, so neither note is listed.
        if (x.midi != y.midi) continue;
        add_once(fm->tied_out, x);
        add_once(tm->tied, y);
      } else if (fm && (std::holds_alternative<std::monostate>(to) || to == EndNote{notation::Why::RefusedBar})) {
        // Tied on past the line's end, or into a bar that was not read: the note's length is not
        // its first head's alone, and whoever joins the bars must know it.
        add_once(fm->tied_out, fm->notes[f->note]);
      } else if (tm && (std::holds_alternative<std::monostate>(from) || from == EndNote{notation::Why::RefusedBar})) {
        // The mirror case: the tie comes from before the line or from a bar that was not read, so
        // only its arriving note can be listed.
        add_once(tm->tied, tm->notes[t->note]);
      }
    }
  }
}

namespace {

using notation::G;
using symbols::SymbolKind;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds a profile from the values in which the three profiles below differ; the centre band and
// the slur gap are the same for all of them, and the fields not set here keep ArcRules' own
// defaults.
ArcRules fixed(float gap_min, float gap_max, float height_max, float start_inset, float end_inset,
               float height_ratio_max, float end_inset_b) {
  ArcRules r;
  r.gap_min = gap_min;
  r.gap_max = gap_max;
  r.centre_gap_min = 0.87f;
  r.centre_gap_max = 0.92f;
  r.height_max = height_max;
  r.start_inset = start_inset;
  r.end_inset = end_inset;
  // An infinite cap leaves the start inset of half notes to their width alone, since starts_at
  // takes the smaller of the two.
  r.start_inset_cap = kInf;
  r.height_ratio_max = height_ratio_max;
  r.end_inset_b = end_inset_b;
  r.slur_gap_max = 1.5f;
  return r;
}

// The profile families the search treats apart, told by their exact values.
bool is_dorico(const ArcRules& p) { return p == rules_of(Profile::Bravura); }
bool is_finale06(const ArcRules& p) { return p == rules_of(Profile::Betvnfin); }
bool is_sibelius_long(const ArcRules& p) { return p == rules_of(Profile::OpusOutlines); }
bool is_capella_like(const ArcRules& p) {
  // The two switches are cleared on a copy before comparing, so how they are set in p makes no
  // difference to the answer.
  ArcRules q = p;
  q.breve_ties = false;
  q.wide_fallback = false;
  return q == rules_of(Profile::Plain);
}

bool is_accidental(const G& g) { return g.symbol.is(SymbolKind::Accidental); }
bool total_less(float a, float b) { return layout::total_less(a, b); }

// Page coordinates with y growing downwards. ends_y is the height of the arc's tips: below the
// middle (a larger y) for an arc that bulges up, above it for one that bulges down.
struct Arc {
  float left, top, right, bottom, ends_y;
  float mid() const { return (top + bottom) / 2; }
  float width() const { return right - left; }
  float height() const { return bottom - top; }
};

using Pair = std::pair<std::size_t, std::size_t>;  // start head, end head

// Keeps references to the staff and the profile and a view of the glyphs, so all three must
// outlive it. Heads are indices into g. Without heads first_x stays at the largest float, which is
// why ties_of returns before using it.
struct Search {
  const layout::StaffPt& st;
  std::span<const G> g;
  const ArcRules& page;
  float s;
  std::vector<std::size_t> heads;
  float median = 0;
  float first_x = std::numeric_limits<float>::max();

  Search(const layout::StaffPt& staff, std::span<const G> glyphs, const ArcRules& profile)
      : st(staff), g(glyphs), page(profile), s(staff.space), heads(notation::heads(glyphs)) {
    std::vector<float> sizes;
    for (std::size_t h : heads) {
      sizes.push_back(g[h].height);
      first_x = std::min(first_x, g[h].x);
    }
    std::sort(sizes.begin(), sizes.end(), total_less);
    // For an even count this is the upper of the two middle sizes: 4, 6, 8, 10 gives 8.
    if (!sizes.empty()) median = sizes[sizes.size() / 2];
  }

  // Positive when the head lies beyond the tips, on the side away from the bulge. With tips at 10
  // and the middle at 8, a head at 13 gives 3 and one at 9 gives -1; an arc that bulges down is
  // measured the other way round.
  float gap(const Arc& a, std::size_t h) const { return a.ends_y > a.mid() ? g[h].y - a.ends_y : a.ends_y - g[h].y; }
  // Counts half spaces up from the bottom line, which is 0: with the bottom at 100 and a space of
  // 10, a head at 85 is on step 3.
  std::int32_t step(std::size_t h) const { return std::int32_t(std::lround((st.bottom - g[h].y) / (s / 2))); }

  // The accidental just left of a head on its height, the later one on equal x.
  std::optional<std::size_t> accidental_of(std::size_t h) const {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < g.size(); ++i) {
      const G& a = g[i];
      if (!is_accidental(a) || !(std::fabs(a.y - g[h].y) < 0.3f * s) || !(a.x < g[h].x) ||
          !(g[h].x - (a.x + a.width) < s))
        continue;
      if (!best || !total_less(a.x, g[*best].x)) best = i;
    }
    return best;
  }

  bool window_a(const ArcRules& p, const Arc& a, float d) const {
    // A Dorico arc narrower than one space may have its tips reach up to 0.4 of a space past the
    // head's height.
    const float lo = is_dorico(p) && a.width() < s ? -0.4f : p.gap_min;
    return lo * s < d && d < p.gap_max * s;
  }
  // Takes up where window_a stops: that one excludes gap_min itself, this one includes it. With
  // gap_min 0.1 and a space of 10 it covers gaps above -2.5 and up to 1.
  bool window_b(const ArcRules& p, float d) const { return p.inner_window && -0.25f * s < d && d <= p.gap_min * s; }
  // A tip within 4 % of the head's width from its middle, at a gap inside a narrow band, is ruled
  // out as a tie's end. For a head at 100 that is 10 wide, these are tips between 104.6 and 105.4.
  bool centre_band(const ArcRules& p, float x, std::size_t h, float d) const {
    return p.centre_band && std::fabs((x - g[h].x) / g[h].width - 0.5f) < 0.04f && p.centre_gap_min * s < d &&
           d < p.centre_gap_max * s;
  }

  bool starts_at(const ArcRules& p, const Arc& a, std::size_t h) const {
    const G& n = g[h];
    const float d = gap(a, h);
    // Heads clearly smaller than the staff's median cannot start a tie. The ends have no such
    // test.
    if (!(n.height >= 0.8f * median)) return false;
    if (!(window_a(p, a, d) || (window_b(p, d) && a.left > n.x + n.width - 0.25f * s))) return false;
    const bool half = n.symbol.is(SymbolKind::Head) && n.symbol.head_kind() == symbols::Head::Half;
    const float inset = half ? std::min(p.start_inset * n.width, p.start_inset_cap * s) : p.start_inset * n.width;
    // Under the loose profile, with a space of 10, a head at 100 that is 12 wide takes arcs
    // starting between 106.96 and 126.
    return a.left > n.x + inset && a.left < n.x + n.width + 1.4f * s && !centre_band(p, a.left, h, d);
  }

  bool ends_at(const ArcRules& p, const Arc& a, std::size_t h) const {
    const G& n = g[h];
    const float d = gap(a, h);
    if (!(window_a(p, a, d) || (window_b(p, d) && a.right < n.x + 0.25f * s))) return false;
    if (a.right <= n.x - s) {
      // Well before the note: only a tie to a repeated accidental, whose start has the same one.
      auto first = [&](auto&& fits) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < g.size(); ++i)
          if (is_accidental(g[i]) && std::fabs(g[i].y - n.y) < 0.6f * s && fits(g[i])) return i;
        return std::nullopt;
      };
      // Finds the note's own accidental within two spaces before it; the arc must then stop
      // between one space before that sign and its middle.
      const auto own = first([&](const G& x) { return x.x > n.x - 2 * s && x.x + x.width < n.x; });
      if (!own || !(g[*own].x - s < a.right && a.right < g[*own].x + 0.5f * g[*own].width)) return false;
      // The same symbol must also stand shortly before the arc's start, or the arc does not lead
      // to a repeated accidental.
      const auto start = first([&](const G& x) { return x.x > a.left - 3 * s && x.x + x.width < a.left; });
      if (!start || !(g[*start].symbol == g[*own].symbol)) return false;
    }
    if (!(a.right < n.x + p.end_inset * n.width)) return false;
    // Another head between the tip and this one is nearer to the arc's end, so this one is not its
    // target. Heads less than half a width to the left are let through, as in a chord with shifted
    // heads.
    for (std::size_t o : heads)
      if (a.right < g[o].x && g[o].x < n.x - 0.5f * n.width) return false;
    return !centre_band(p, a.right, h, d);
  }

  bool rejected(const ArcRules& p, const Arc& a) const {
    // The height allowed grows with the width. Under the loose profile and a space of 10, an arc
    // 20 wide may be 12 high, one 200 wide 24.
    return a.width() < (is_dorico(p) ? 0.1f : 0.5f) * s || a.height() > std::max(p.height_max * s, p.height_ratio_max * a.width());
  }

  struct Candidates {
    std::vector<std::size_t> starts, ends;
  };
  // Nothing means that the arc's own shape rules it out; empty lists mean that the shape is fine
  // but no head fits. The line-end rules of ties_of read an empty list as a tie cut by the break,
  // so the two must stay apart.
  std::optional<Candidates> candidates(const ArcRules& p, const Arc& a) const {
    if (rejected(p, a)) return std::nullopt;
    Candidates c;
    for (std::size_t h : heads) {
      if (!starts_at(p, a, h)) continue;
      const G& n = g[h];
      // A head is hidden by a later one at nearly its height that still stands before the arc. A
      // head that begins about where this one ends does not hide it.
      const bool shadowed = std::any_of(heads.begin(), heads.end(), [&](std::size_t o) {
        const G& m = g[o];
        return m.x > n.x + n.width / 2 && m.x < a.left && std::fabs(m.x - (n.x + n.width)) >= 0.2f * n.width &&
               std::fabs(m.y - n.y) < 0.8f * s;
      });
      if (!shadowed) c.starts.push_back(h);
    }
    for (std::size_t h : heads)
      if (ends_at(p, a, h)) c.ends.push_back(h);
    return c;
  }

  std::optional<Pair> pair(const ArcRules& p, const Arc& a) const {
    const auto c = candidates(p, a);
    if (!c) return std::nullopt;
    std::optional<Pair> best;
    float best_d = 0;
    for (std::size_t x : c->starts)
      for (std::size_t y : c->ends) {
        // A tie joins two different heads on one staff step. Among such pairs the one whose end
        // head has the smallest gap wins, and on equal gaps the first one found stays.
        if (x == y || step(x) != step(y)) continue;
        const float d = gap(a, y);
        if (!best || total_less(d, best_d)) {
          best = Pair{x, y};
          best_d = d;
        }
      }
    return best;
  }

  // An end note without an accidental always fits. One that has an accidental needs the same
  // symbol before the start note, since a tied note does not take a new one.
  bool accidental_fits(const Pair& p) const {
    const auto end = accidental_of(p.second);
    if (!end) return true;
    const auto start = accidental_of(p.first);
    return start && g[*start].symbol == g[*end].symbol;
  }
  bool dorico_fits(const Arc& a, const Pair& p) const {
    // Looks at the page's profile and not at the one a pair was found with, so it also holds for
    // pairs found under another profile on a Dorico page.
    if (!is_dorico(page)) return true;
    const G &from = g[p.first], &to = g[p.second];
    // A head between the two that is nearer to the tips by more than 0.1 of a space speaks against
    // this pair.
    for (std::size_t o : heads)
      if (from.x + from.width < g[o].x && g[o].x < to.x && gap(a, o) < gap(a, p.first) - 0.1f * s) return false;
    return true;
  }
};

}  // namespace

ArcRules loose_profile() { return fixed(0.1f, 1.3f, 1.2f, 0.58f, 0.42f, 0.12f, 0.42f); }
// With a space of 10 it takes gaps from -5 to 25 and tips anywhere over a head, so what it finds
// is recorded only as doubtful.
ArcRules wide_profile() { return fixed(-0.5f, 2.5f, 3.0f, 0.0f, 1.0f, 0.3f, 1.0f); }
ArcRules far_dorico_profile() { return fixed(0.95f, 1.3f, 1.2f, 0.45f, 0.6f, 0.12f, 0.6f); }

// The optional outputs are sized to the arcs before any early return, so a caller can index them
// by arc in every case. They report ties made and ties cut at the line's ends; an arc that only
// raised a doubt stays unmarked.
Ties ties_of(const layout::StaffPt& staff, std::span<const G> glyphs, std::span<const ArcPt> arcs,
             const ArcRules& profile, std::vector<bool>* made, std::vector<std::optional<std::size_t>>* ends) {
  Ties out;
  if (made) made->assign(arcs.size(), false);
  if (ends) ends->assign(arcs.size(), std::nullopt);
  if (arcs.empty()) return out;
  const Search q(staff, glyphs, profile);
  if (q.heads.empty()) return out;
  // Which arc made each tie between two heads (a later arc may take an earlier one's end), and
  // the arcs that made a tie at the line's ends.
  std::map<std::size_t, std::size_t> owner;
  std::vector<bool> at_edge(arcs.size(), false);
  const float s = q.s, F = q.first_x;
  const ArcRules loose = loose_profile(), wide = wide_profile(), far = far_dorico_profile();
  // Keyed by end head: the second pair that fitted the arc now holding that head, kept so that the
  // arc can move there if a later arc claims the head.
  std::map<std::size_t, Pair> alternatives;
  auto has = [&](std::size_t h) { return out.tied_from.count(h) > 0; };

  for (std::size_t i = 0; i < arcs.size(); ++i) {
    const ArcPt& pt = arcs[i];
    const Arc a{pt.rect.left, pt.rect.top, pt.rect.right, pt.rect.bottom, pt.ends_y};
    // 1. The end note first, then its start.
    if (profile.end_first) {
      std::optional<std::size_t> e;
      // Takes the leftmost head around the arc's right tip, then below the rightmost head on the
      // same step that ends before the arc begins.
      for (std::size_t h : q.heads)
        if (a.right - 0.3f * s < glyphs[h].x && glyphs[h].x < a.right + 0.8f * s &&
            std::fabs(glyphs[h].y - a.ends_y) < 0.75f * s && (!e || total_less(glyphs[h].x, glyphs[*e].x)))
          e = h;
      if (e) {
        std::optional<std::size_t> from;
        for (std::size_t h : q.heads)
          if (glyphs[h].x + glyphs[h].width < a.left + 0.5f * s && q.step(h) == q.step(*e) &&
              (!from || !total_less(glyphs[h].x, glyphs[*from].x)))
            from = h;
        if (from) {
          out.tied_from[*e] = *from;
          owner[*e] = i;
        } else if (a.left < F + 0.5f * s) {
          out.incoming.push_back({{*e}, Incoming::Sure});
          at_edge[i] = true;
        }
        // Once an end head is found the arc is settled here, even if no start was found and
        // nothing was recorded.
        continue;
      }
    }
    // 2-3. The pair under the loose profile and under the page's own.
    const std::optional<Pair> T = q.pair(loose, a);
    std::optional<Pair> P;
    // For these profiles P stays empty and the loose pair decides alone.
    if (!is_capella_like(profile)) {
      P = q.pair(profile, a);
      if (P && !q.dorico_fits(a, *P)) P.reset();
    }
    if (T || P) {
      Pair chosen;
      std::optional<Pair> alternative;
      if (T && P && is_dorico(profile)) {
        // When both profiles give a pair on a Dorico page, the one whose start head is nearer to
        // the tips is taken and the other is kept in reserve.
        const bool p_nearer = std::fabs(q.gap(a, P->first)) < std::fabs(q.gap(a, T->first));
        chosen = p_nearer ? *P : *T;
        alternative = p_nearer ? *T : *P;
      } else if (T) {
        chosen = *T;
        if (P && *P != *T) alternative = *P;
      } else {
        chosen = *P;
      }
      if (is_finale06(profile)) {
        // Under this profile even a well fitting pair is only a doubt, and no tie is made.
        out.doubtful.insert(chosen.second);
        continue;
      }
      if (alternative && has(alternative->second)) alternative.reset();
      const std::size_t b = chosen.second;
      if (!has(b)) {
        out.tied_from[b] = chosen.first;
        owner[b] = i;
        if (alternative && *alternative != chosen) alternatives[b] = *alternative;
      } else if (alternative) {
        // The wanted head is taken, but this arc has a free second choice, so it goes there and
        // the earlier tie stays.
        out.tied_from[alternative->second] = alternative->first;
        owner[alternative->second] = i;
      } else {
        // If arc 0 holds head 5 with head 7 in reserve and arc 1 can only mean 5, arc 0 moves to 7
        // and arc 1 gets 5. The old owner has to be read before it is overwritten below. With no
        // free reserve the later arc simply replaces the earlier one.
        if (auto it = alternatives.find(b); it != alternatives.end()) {
          const Pair earlier = it->second;
          alternatives.erase(it);
          if (!has(earlier.second)) {
            out.tied_from[earlier.second] = earlier.first;
            if (auto o = owner.find(b); o != owner.end()) owner[earlier.second] = o->second;
          }
        }
        out.tied_from[b] = chosen.first;
        owner[b] = i;
      }
      continue;
    }
    // 4. Far from the staff: no tie of it.
    if (a.mid() < staff.top - 6 * s || a.mid() > staff.bottom + 6 * s) continue;
    // 5. A wide arc under a profile that allows one: a doubtful tie.
    if (profile.wide_fallback) {
      const auto w = q.pair(wide, a);
      // A pair whose accidentals disagree is not given up here: the arc goes on to the rules
      // below.
      if (w && q.accidental_fits(*w)) {
        out.doubtful.insert(w->second);
        continue;
      }
    }
    // 6. A far tie between notes set apart.
    if (is_dorico(profile)) {
      const auto f = q.pair(far, a);
      if (f && q.dorico_fits(a, *f) && q.accidental_fits(*f)) {
        const G &from = glyphs[f->first], &to = glyphs[f->second];
        const float apart = (to.x - (from.x + from.width)) / s, h = a.height() / s;
        // An arc 1.5 spaces high between notes 5 spaces apart is accepted by distance alone. At 20
        // spaces apart it needs a tip that sits well against its head, or it counts only as
        // doubtful.
        const bool accept = h < 2.35f && ((a.left - from.x) >= 0.9f * from.width ||
                                          (a.right - to.x) <= 0.45f * to.width || (3.5f <= apart && apart <= 18));
        if (accept) {
          // emplace leaves an existing tie to that head in place, and the owner changes only when
          // the tie is new.
          if (out.tied_from.emplace(f->second, f->first).second) owner[f->second] = i;
        } else if (h < 0.98f || apart >= 3.5f)
          out.doubtful.insert(f->second);
        continue;
      }
    }
    // 7. A tie from a breve.
    if (profile.breve_ties && a.width() >= 0.8f * s && a.height() <= std::max(1.2f * s, 0.12f * a.width())) {
      std::optional<std::size_t> from;
      for (std::size_t h : q.heads) {
        const G& n = glyphs[h];
        if (!n.symbol.is(SymbolKind::Head) || n.symbol.head_kind() != symbols::Head::Breve) continue;
        const float d = q.gap(a, h);
        // A breve may stand up to four spaces from the tips, far more than the loose profile's
        // 1.3.
        if (!(0 < d && d < 4 * s && n.x + n.width < a.right && a.left < n.x + n.width + 1.4f * s)) continue;
        const bool between =
            std::any_of(q.heads.begin(), q.heads.end(), [&](std::size_t o) { return a.left < glyphs[o].x && glyphs[o].x < n.x; });
        if (!between && (!from || total_less(n.x, glyphs[*from].x))) from = h;
      }
      if (from) {
        const G& n = glyphs[*from];
        std::optional<std::size_t> to;
        // The next head after the breve, looked for up to 2.5 spaces past the arc's end; whether
        // it is on the breve's step is tested afterwards.
        for (std::size_t h : q.heads)
          if (n.x + n.width - 0.1f * s < glyphs[h].x && glyphs[h].x < a.right + 2.5f * s &&
              (!to || total_less(glyphs[h].x, glyphs[*to].x)))
            to = h;
        // An arc that begins before every head, over a breve at the line's start, may as well come
        // from the line before, so that reading is recorded beside the other one as unsure.
        auto line_start = [&] {
          if (a.left < F && n.x < F + 0.5f * s) {
            out.incoming.push_back({{*from}, Incoming::Unsure});
            at_edge[i] = true;
          }
        };
        // No head follows and the arc reaches the last three spaces of the staff, so the tie
        // leaves the line.
        if (!to && a.right > staff.right - 3 * s) {
          out.tied_out.insert(*from);
          at_edge[i] = true;
          line_start();
          continue;
        }
        if (to) {
          const G& m = glyphs[*to];
          const float d = q.gap(a, *to);
          if (q.step(*to) == q.step(*from) && 0 < d && d < 4 * s && a.right > m.x - 2 * s && a.right < m.x + 0.6f * m.width) {
            out.tied_from[*to] = *from;
            owner[*to] = i;
            line_start();
            continue;
          }
        }
      }
    }
    // 8. Ties cut by the line's ends.
    bool done = false;
    // The loose profile goes first and gives the surer result; the page's own is tried only if
    // that settles nothing, and not at all for the capella-like ones.
    for (int k = 0; k < 2 && !done; ++k) {
      if (k == 1 && is_capella_like(profile)) break;
      const ArcRules& p = k == 0 ? loose : profile;
      const auto c = q.candidates(p, a);
      if (!c) continue;
      if (c->starts.empty() && a.left < F + 0.5f * s) {
        std::vector<std::size_t> ends;
        for (std::size_t e : c->ends)
          if (a.left < glyphs[e].x && glyphs[e].x < F + s) ends.push_back(e);
        // Ordered by gap, so the first entry is the best guess and the others follow as fallbacks.
        std::stable_sort(ends.begin(), ends.end(),
                         [&](std::size_t x, std::size_t y) { return total_less(q.gap(a, x), q.gap(a, y)); });
        if (!ends.empty()) {
          const Incoming kind = k == 0 ? Incoming::Sure : is_sibelius_long(profile) ? Incoming::Unsure : Incoming::Likely;
          out.incoming.push_back({std::move(ends), kind});
          at_edge[i] = true;
          done = true;
        }
        continue;
      }
      if (c->ends.empty() && a.right > staff.right - 3 * s) {
        std::optional<std::size_t> best;
        for (std::size_t h : q.heads) {
          // Goes over all heads again, because the shadow test differs from the one in candidates:
          // a head also drops out when a later one on its own step stands before the arc's right
          // end, as the tie would have ended there.
          if (!q.starts_at(p, a, h)) continue;
          const G& n = glyphs[h];
          const bool shadowed = std::any_of(q.heads.begin(), q.heads.end(), [&](std::size_t o) {
            const G& m = glyphs[o];
            if (!(m.x > n.x + n.width / 2)) return false;
            return (m.x < a.left && q.starts_at(p, a, o)) || (m.x < a.right && q.step(o) == q.step(h));
          });
          if (!shadowed && (!best || total_less(q.gap(a, h), q.gap(a, *best)))) best = h;
        }
        if (best) {
          out.tied_out.insert(*best);
          at_edge[i] = true;
          done = true;
        }
      }
    }
    if (done) continue;
    // 9. A wide arc coming in from the line before: a doubtful tie.
    if (profile.wide_fallback && a.left < F + 0.5f * s) {
      if (const auto c = q.candidates(wide, a)) {
        std::optional<std::size_t> best;
        for (std::size_t e : c->ends)
          if (a.left < glyphs[e].x && glyphs[e].x < F + s && (!best || total_less(q.gap(a, e), q.gap(a, *best))))
            best = e;
        // A head that could start the arc under the wide profile speaks against its coming from
        // the line before.
        if (best && c->starts.empty()) {
          out.doubtful.insert(*best);
          continue;
        }
      }
    }
    // 10. An arc before every head ending at an accidental of a note at the line's start.
    if (a.left >= F) continue;
    if (!(a.width() > 0.5f * s && a.height() <= std::max(1.2f * s, 0.12f * a.width()))) continue;
    // Distance from a head to the nearer outer line of the staff, used both as a limit and to
    // order the notes found.
    auto edge = [&](std::size_t h) { return std::min(std::fabs(glyphs[h].y - staff.top), std::fabs(glyphs[h].y - staff.bottom)); };
    std::vector<std::size_t> ends;
    for (std::size_t h : q.heads) {
      const G& n = glyphs[h];
      if (!(n.x < F + 0.5f * s)) continue;
      // The leftmost accidental that belongs to this head: at about its height and ending less
      // than a space before it.
      std::optional<float> acc;
      for (const G& x : glyphs)
        if (is_accidental(x) && std::fabs(x.y - n.y) < 0.6f * s && x.x < n.x && n.x - (x.x + x.width) < s &&
            (!acc || total_less(x.x, *acc)))
          acc = x.x;
      // The arc stops at the accidental, from one space before its left edge to 0.3 of a space
      // past it, and the head is no more than 1.5 spaces from an outer line.
      if (acc && *acc - s < a.right && a.right < *acc + 0.3f * s && edge(h) < 1.5f * s) {
        ends.push_back(h);
        continue;
      }
      // An arc that rises over the accidental restated after the line break and comes down at
      // its head: it stands higher above (or lower below) the head than a tie in the line does.
      const float d = std::fabs(a.ends_y - n.y);
      if (acc && a.left < *acc && *acc < a.right && a.right > n.x && a.right < n.x + n.width && 0.1f * s < d &&
          d < 2.5f * s)
        ends.push_back(h);
    }
    std::stable_sort(ends.begin(), ends.end(), [&](std::size_t x, std::size_t y) { return total_less(edge(x), edge(y)); });
    if (!ends.empty()) {
      out.incoming.push_back({std::move(ends), Incoming::Unsure});
      at_edge[i] = true;
    }
  }
  // Filled only now because heads can change hands while the arcs are read. An arc that lost its
  // head and had no reserve no longer owns anything and gets no entry.
  if (ends)
    for (const auto& [head, arc] : owner)
      if (out.tied_from.count(head)) (*ends)[arc] = head;
  if (made) {
    *made = std::move(at_edge);
    for (const auto& [head, arc] : owner)
      if (out.tied_from.count(head)) (*made)[arc] = true;
  }
  return out;
}

std::unordered_set<std::size_t> slur_piece_doubts(const layout::StaffPt& staff, std::span<const G> glyphs) {
  std::unordered_set<std::size_t> out;
  const float s = staff.space;
  const auto heads = notation::heads(glyphs);
  for (std::size_t i : heads) {
    const G& h = glyphs[i];
    // The nearest earlier head at about the same height, which is where a tie into this head would
    // begin.
    std::optional<float> before;
    for (std::size_t o : heads)
      if (glyphs[o].x < h.x - 0.5f * s && std::fabs(glyphs[o].y - h.y) < 0.3f * s && (!before || glyphs[o].x > *before))
        before = glyphs[o].x;
    // With a space of 10, a head at 160 and an earlier one at 100, slur pieces count from 85 on;
    // without an earlier head, from 100 on.
    const float lo = before ? *before - 1.5f * s : h.x - 6 * s;
    for (const G& p : glyphs)
      if (p.symbol.is(SymbolKind::SlurPiece) && lo < p.x && p.x < h.x + h.width + s && std::fabs(p.y - h.y) < 3.5f * s) {
        out.insert(i);
        break;
      }
  }
  return out;
}

// Nothing returned means that the line's end is not known, because no bar can be used or a tied
// head has no pitch; an empty list means that it is known and no note reaches it.
std::optional<std::vector<LineEnd>> carried_out(const std::vector<notation::Measure>& measures,
                                                const std::set<std::size_t>& tied_out,
                                                const std::map<std::size_t, std::uint8_t>& pitches,
                                                const std::map<std::size_t, std::int32_t>& steps) {
  // Empty bars at the end are stepped over, so the last bar with content speaks for the line.
  std::size_t n = measures.size();
  while (n > 0 && notation::is_refusal(measures[n - 1].music, notation::Unplayable::Empty)) --n;
  if (n == 0) return std::nullopt;
  const MeasureMusic* last = notation::reading_of(measures[n - 1].music);
  if (!last) return std::nullopt;
  std::vector<LineEnd> out;
  for (std::size_t h : tied_out) {
    const auto pitch = pitches.find(h);
    // One tied head without a pitch makes the whole answer unknown, so that no incomplete list is
    // handed on.
    if (pitch == pitches.end()) return std::nullopt;
    if (const auto step = steps.find(h); step != steps.end())
      out.emplace_back(TiedEnd{step->second, pitch->second});
    else
      out.emplace_back(Sounding{pitch->second});
  }
  // Adds the notes that last exactly to the bar's end, such as one at 3/4 lasting 1/4 in a bar of
  // 4/4. A tied note can thus be listed twice, once with its step and once by pitch alone.
  for (const auto* list : {&last->notes, &last->held})
    for (const NoteEvent& e : *list)
      if (e.onset + e.dur == last->length) out.emplace_back(Sounding{e.midi});
  return out;
}

void take_tied_in(std::vector<Measure>& measures, std::size_t staff, const std::vector<LineEnd>& ends,
                  std::optional<std::vector<LineEnd>>* onward) {
  for (std::size_t b = 0; b < measures.size(); ++b) {
    if (measures[b].staff != staff || notation::is_refusal(measures[b].music, notation::Unplayable::Empty)) continue;
    MeasureMusic* r = music_of(measures, b);
    // If the staff's first bar that is not empty could not be read, the ties have nowhere to
    // arrive, and later bars are not tried.
    if (!r) return;
    for (std::size_t j = 0; j < r->notes.size() && j < r->written.steps.size(); ++j) {
      NoteEvent& n = r->notes[j];
      // Only a note at the very start of the bar that is already listed as tied can take over a
      // pitch from the line before.
      if (n.onset.num != 0 || std::find(r->tied.begin(), r->tied.end(), n) == r->tied.end()) continue;
      for (const LineEnd& e : ends) {
        const TiedEnd* t = std::get_if<TiedEnd>(&e);
        if (!t || t->step != r->written.steps[j]) continue;
        if (t->midi != n.midi) {
          // The copies kept of the note among the tied ones move with it.
          const NoteEvent before = n;
          for (auto* list : {&r->tied, &r->tied_out})
            for (NoteEvent& c : *list)
              if (c == before) c.midi = t->midi;
          n.midi = t->midi;
          // A note that is also tied out at this line's end has its old pitch in the list for the
          // next line; without this change the next line would take over the wrong one.
          if (onward && *onward)
            for (LineEnd& o : **onward)
              if (TiedEnd* u = std::get_if<TiedEnd>(&o); u && u->step == t->step && u->midi == before.midi)
                u->midi = t->midi;
        }
        // The first end on this step decides, even when its pitch already agrees, so later entries
        // cannot change the note again.
        break;
      }
    }
    // Ties from the line before reach only the staff's first bar that is not empty, so the loop
    // ends after it.
    return;
  }
}

}  // namespace score_reader::page_reading
