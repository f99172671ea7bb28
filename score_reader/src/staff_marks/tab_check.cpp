// The check of the bars of a page against their tablature: a bar that agrees stays as it is; on
// staves drawn as shapes the tablature corrects the pitches and splits a written-out ornament;
// a bar that cannot agree is refused.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <fmt/format.h>

#include "score_reader/src/staff_marks/common.hpp"
#include "score_reader/src/staff_marks/tab.hpp"
#include "score_reader/src/staff_marks/tab_chords.hpp"
#include "score_reader/src/staff_reading/voices.hpp"

namespace score_reader::tab {

namespace {

using chords::exact;
using chords::group;
using chords::near;
using chords::Set;
using chords::set_of;
using chords::sets;
using chords::staff_chords;
using chords::StaffChord;
using chords::text_of;
using marks_common::total_less;
using notation::MeasureMusic;
using notation::NoteEvent;

// An index past the end reads as false, so a flag list shorter than the page's staves, even an
// empty one, is accepted.
bool flag(const std::vector<bool>& v, std::size_t i) { return i < v.size() && v[i]; }

bool debugging() { return std::getenv("SCORE_READER_DEBUG") != nullptr; }

// Pitches below 12 become 0; a plain subtraction in uint8_t would wrap 5 to 249.
uint8_t lower12(uint8_t m) { return m >= 12 ? uint8_t(m - 12) : uint8_t(0); }

void octave_down(MeasureMusic& m) {
  for (auto* l : {&m.notes, &m.held, &m.tied, &m.tied_out})
    for (auto& n : *l) n.midi = lower12(n.midi);
}

uint8_t clamp_midi(int p) { return static_cast<uint8_t>(std::clamp(p, 0, 127)); }

}  // namespace

// Works in two passes: the first decides from the untouched bars which tablatures hold their
// staff, the second refuses or corrects bars. Merged into one, a bar already changed could sway a
// verdict.
std::vector<notation::TabStaff> check(const page::PageScene& scene, std::vector<notation::Measure>& bars,
                                      std::optional<Tuning>& tuning, const std::vector<bool>& drawn,
                                      const std::vector<bool>& drawn_clef) {
  std::vector<Tab> tabs = read_tabs(scene, tuning);
  const float sx = scene.page_size.first, sy = scene.page_size.second;
  const bool itext = scene.prims && scene.prims->producer.compare(0, 5, "iText") == 0;

  // `plain` has the struck notes alone, while `all` adds the held and tied ones, so a tablature
  // that repeats the fret of a tied note can still match.
  struct BarChords {
    std::vector<std::vector<int>> tab;
    std::vector<StaffChord> plain, all;
  };
  // Bar edges are page fractions and note positions scene units, hence sx. The range is half open:
  // a digit exactly on a shared edge belongs to the bar on its right alone.
  auto chords_of = [&](const notation::Measure& bar, const MeasureMusic& music, const Tab& tab) {
    std::vector<std::pair<float, int>> notes;
    for (const auto& n : tab.notes)
      if (sx * bar.x0 <= n.first && n.first < sx * bar.x1) notes.push_back(n);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const auto& a, const auto& b) { return total_less(a.first, b.first); });
    float spacing = bar.staff < scene.staves.size() ? scene.staves[bar.staff].space : tab.spacing;
    BarChords c{group(notes, 0.5f * spacing), staff_chords({&music.notes}),
                staff_chords({&music.notes, &music.held, &music.tied})};
    // The wide grouping is tried only when the narrow count fits neither list, and kept only when
    // its own count fits one. With a spacing of 8, notes at 100 and 106 are two chords at width 4
    // but one at width 16.
    if (c.tab.size() != c.plain.size() && c.tab.size() != c.all.size()) {
      auto wide = group(notes, 2 * spacing);
      if (wide.size() == c.plain.size() || wide.size() == c.all.size()) c.tab = wide;
    }
    return c;
  };
  // A tablature is the staff's own when it plays the staff's notes: in most bars where both have
  // notes it strikes as many chords, and most of them sound one of the staff's pitches (within a
  // semitone, at pitch or an octave below, so a misread head does not free the staff from it). A
  // guitar part printed only as tablature under a voice plays its own music, even where it strikes
  // as many chords as the voice (eighths under eighths), and the voice is not held to it. (A staff
  // drawn as shapes takes its pitches from its tablature, written-out ornaments and all, and is
  // always held to it.)
  auto plays = [](const std::vector<StaffChord>& staff, const std::vector<std::vector<int>>& tab) {
    if (staff.size() != tab.size()) return false;
    for (int shift : {0, 12}) {
      std::size_t shared = 0;
      for (std::size_t i = 0; i < staff.size(); ++i) {
        bool near_one = false;
        for (int a : staff[i].pitches)
          for (int b : tab[i])
            if (std::abs(a - (b + shift)) <= 1) near_one = true;
        if (near_one) ++shared;
      }
      // A strict majority: of four chords two are not enough, three are. Two empty lists give 0 >
      // 0 and do not count as a match.
      if (2 * shared > staff.size()) return true;
    }
    return false;
  };
  auto own = [&](const Tab& t) -> std::optional<bool> {
    if (flag(drawn, t.staff)) return true;
    std::size_t both = 0, matching = 0;
    for (const auto& bar : bars) {
      const auto* ok = std::get_if<notation::Ok>(&bar.music);
      if (bar.staff != t.staff || !ok || ok->music.notes.empty()) continue;
      const BarChords c = chords_of(bar, ok->music, t);
      if (c.tab.empty()) continue;
      ++both;
      if (plays(c.plain, c.tab) || plays(c.all, c.tab)) ++matching;
    }
    // Half of the compared bars is enough here, and no value means that no bar could be compared,
    // which must stay distinct from false.
    return both == 0 ? std::nullopt : std::optional<bool>(2 * matching >= both);
  };
  // A tablature whose staff has no notes in its line (a voice resting through the guitar's
  // introduction) takes the verdict of the page's other tablatures; alone, it holds its staff.
  std::vector<std::optional<bool>> verdicts;
  std::size_t held = 0, free = 0;
  for (const auto& t : tabs) {
    verdicts.push_back(own(t));
    if (verdicts.back()) ++(*verdicts.back() ? held : free);
  }
  std::vector<bool> owned;
  // A draw goes to held, and so does a page without any verdict, where both counts are 0.
  for (const auto& v : verdicts) owned.push_back(v ? *v : held >= free);

  for (auto& bar : bars) {
    const Tab* tab = nullptr;
    for (std::size_t k = 0; k < tabs.size(); ++k)
      if (tabs[k].staff == bar.staff) {
        if (owned[k]) tab = &tabs[k];
        break;
      }
    const bool is_drawn = flag(drawn, bar.staff);
    if (!tab) {
      auto* music = std::get_if<notation::Ok>(&bar.music);
      // own() answers true for a drawn staff, so one gets here only when it has no tablature. With
      // no clef found either, nothing fixes its pitches and a bar with notes is refused; an empty
      // bar stays.
      if (is_drawn && !flag(drawn_clef, bar.staff)) {
        if (music && !music->music.notes.empty()) bar.music = notation::refusal(notation::Unplayable::NoClef);
      } else if (is_drawn && itext) {
        // Refused bars are lowered too: their pitches lie outside the music and would otherwise
        // stay an octave above those of the played bars.
        if (music) octave_down(music->music);
        if (bar.partial) octave_down(*bar.partial);
        for (auto& e : bar.by_eye) e.midi = lower12(e.midi);
        for (auto& l : bar.left_out_notes) l.midi = lower12(l.midi);
      }
      continue;
    }
    auto* ok = std::get_if<notation::Ok>(&bar.music);
    if (!ok) continue;
    MeasureMusic& music = ok->music;

    BarChords c = chords_of(bar, music, *tab);
    auto& tab_chords = c.tab;
    const auto& plain = c.plain;
    const auto& all = c.all;
    const bool extras = !music.held.empty() || !music.tied.empty();

    if (!is_drawn) {
      bool agrees = false;
      // One shift has to serve the whole bar. A staff 64 over a tablature 52 agrees at 12, but if
      // the next chord is 62 over 62, neither shift fits and the bar is refused.
      for (int shift : {0, 12})
        if (exact(plain, tab_chords, shift) || (extras && exact(all, tab_chords, shift))) agrees = true;
      if (agrees) continue;
      if (debugging())
        fmt::print(stderr, "tab disagrees, staff {} x {:.3}: staff {}\n  tab {}\n", bar.staff, bar.x0,
                   text_of(sets(plain)), text_of(sets(tab_chords)));
      // `music` refers into bar.music, so it is copied before the refusal replaces what it refers
      // to.
      MeasureMusic old = music;
      bar.music = notation::refusal(notation::Unplayable::TabDisagrees);
      bar.partial = staff_reading::clip(std::move(old), bar.expected);
      continue;
    }

    // A staff drawn as shapes: the tablature corrects it.
    std::optional<std::pair<const std::vector<StaffChord>*, int>> chosen;
    // The struck notes alone are preferred to the fuller list. Without held or tied notes both
    // lists are equal and the second loop does the whole comparison.
    if (extras)
      for (int shift : {12, 0})
        if (!chosen && near(plain, tab_chords, shift)) chosen = std::pair{&plain, shift};
    for (int shift : {12, 0})
      if (!chosen && near(all, tab_chords, shift)) chosen = std::pair{&all, shift};

    // One staff chord whose top note the tablature plays as several: `at` is its index in `plain`,
    // `chosen` the pitch that stands for the run in the comparison, `sequence` all pitches to
    // play. The pitches already include the shift.
    struct Repair {
      int shift;
      std::size_t at;
      int chosen;
      std::vector<int> sequence;
    };
    std::optional<Repair> repair;
    // The e surplus tablature chords are tried as part of one staff chord, at each index in turn.
    // Staff 65 against tablature 52, 53, 52 at shift 12 gives the sequence 64, 65, 64; 65 is
    // nearest to the staff, and the folded list {53} then matches.
    if (!chosen && tab_chords.size() > plain.size()) {
      const std::size_t n = tab_chords.size(), m = plain.size(), e = n - m;
      for (int shift : {12, 0}) {
        for (std::size_t i = 0; i < m && !repair; ++i) {
          if (tab_chords[i].empty()) continue;
          int top = *std::max_element(tab_chords[i].begin(), tab_chords[i].end()) + shift;
          std::vector<int> run;
          bool fits = i + e < n;
          for (std::size_t j = i + 1; fits && j <= i + e; ++j) {
            // A surplus chord must be a single note within two semitones of the main chord's top,
            // which keeps wider figures and full chords from being folded away.
            if (tab_chords[j].size() != 1 || std::abs(tab_chords[j][0] + shift - top) > 2)
              fits = false;
            else
              run.push_back(tab_chords[j][0] + shift);
          }
          if (!fits || plain[i].pitches.empty()) continue;
          int a = *std::max_element(plain[i].pitches.begin(), plain[i].pitches.end());
          std::vector<int> seq{top};
          seq.insert(seq.end(), run.begin(), run.end());
          int best = seq[0];
          for (int v : seq)
            if (std::abs(v - a) < std::abs(best - a)) best = v;
          std::vector<std::vector<int>> trial;
          for (std::size_t j = 0; j < n; ++j)
            if (j <= i || j > i + e) trial.push_back(tab_chords[j]);
          // Trial chords hold unshifted pitches because near() adds the shift itself, so it is
          // taken off the replacement.
          for (int& q : trial[i])
            if (q + shift == top) {
              q = best - shift;
              break;
            }
          if (near(plain, trial, shift)) {
            tab_chords = trial;
            repair = Repair{shift, i, best, seq};
            chosen = std::pair{&plain, shift};
          }
        }
        if (repair) break;
      }
    }

    if (!chosen) {
      if (debugging())
        fmt::print(stderr, "paths tab disagrees, staff {} x {:.3}: heads {}\n  tab {}\n", bar.staff, bar.x0,
                   text_of(sets(plain)), text_of(sets(tab_chords, 12)));
      MeasureMusic old = music;
      bar.music = notation::refusal(notation::Unplayable::TabDisagrees);
      bar.left_out = old.heads;
      bar.left_out.insert(bar.left_out.end(), old.held_heads.begin(), old.held_heads.end());
      bar.by_eye.clear();
      for (std::size_t i = 0; i < old.notes.size() && i < old.heads.size(); ++i) {
        const auto& n = old.notes[i];
        // Notes starting at or after the expected end are dropped and longer ones cut: with an
        // expected length of 1, a note at 3/4 lasting 1/2 ends at 1.
        if (bar.expected && !(n.onset < *bar.expected)) continue;
        Frac until = n.onset + n.dur;
        if (bar.expected && until > *bar.expected) until = *bar.expected;
        bar.by_eye.push_back(notation::EyeNote{n.midi, old.heads[i], n.onset, until});
      }
      continue;
    }

    const auto& staff_list = *chosen->first;
    const int shift = chosen->second;
    std::vector<std::pair<NoteEvent*, int>> moved;
    for (std::size_t i = 0; i < staff_list.size() && i < tab_chords.size(); ++i) {
      // Notes are paired by rank in the sorted sets: {60, 65} against {61, 65} turns 60 into 61
      // and leaves 65. near() has already required equal sizes.
      Set S = set_of(staff_list[i].pitches);
      Set T = sets({tab_chords[i]}, shift)[0];
      for (auto* l : {&music.notes, &music.held, &music.tied})
        for (auto& n : *l) {
          if (!(n.onset == staff_list[i].onset)) continue;
          auto r = std::find(S.begin(), S.end(), int(n.midi));
          if (r == S.end() || std::size_t(r - S.begin()) >= T.size()) continue;
          int p = T[std::size_t(r - S.begin())];
          // With `itext` the shift serves the matching only: a tablature 49 matched at 12 is
          // stored as 49, not 61.
          moved.emplace_back(&n, itext ? p - shift : p);
        }
    }
    // These pointers lead into the note lists, so they are used up before the split below adds
    // notes and may move the elements.
    for (auto [n, p] : moved) n->midi = clamp_midi(p);

    if (repair) {
      // The note to split is looked up by its pitch after the moves above. Its duration is shared
      // equally: 1/2 over three pitches gives 1/6 each, at offsets 0, 1/6 and 1/3.
      const Frac onset = plain[repair->at].onset;
      for (std::size_t k = 0; k < music.notes.size(); ++k) {
        auto& n = music.notes[k];
        if (!(n.onset == onset) || int(n.midi) != repair->chosen) continue;
        const bool parallel = music.heads.size() == music.notes.size();
        const uint32_t L = uint32_t(repair->sequence.size());
        const Frac part = n.dur * Frac::make(1, L);
        NoteEvent base = n;
        n.dur = part;
        n.midi = clamp_midi(repair->sequence[0]);
        for (uint32_t j = 1; j < L; ++j) {
          NoteEvent extra = base;
          extra.onset = base.onset + part * Frac::make(j, 1);
          extra.dur = part;
          extra.midi = clamp_midi(repair->sequence[j]);
          music.notes.push_back(extra);
          if (parallel) music.heads.push_back(music.heads[k]);
        }
        break;
      }
    }

    // New pitches and split notes can break the order by onset, pitch and voice. Sorting indices
    // instead of notes lets the steps and heads follow the same permutation.
    std::vector<std::size_t> order(music.notes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const auto &x = music.notes[a], &y = music.notes[b];
      return std::tie(x.onset, x.midi, x.voice) < std::tie(y.onset, y.midi, y.voice);
    });
    std::vector<NoteEvent> sorted;
    std::vector<int32_t> steps;
    std::vector<notation::Point> heads;
    // A split adds notes but no steps; a list too short for the notes is emptied rather than left
    // out of line with them.
    const bool steps_ok = music.written.steps.size() >= music.notes.size();
    const bool heads_ok = music.heads.size() == music.notes.size();
    for (std::size_t i : order) {
      sorted.push_back(music.notes[i]);
      if (steps_ok && i < music.written.steps.size()) steps.push_back(music.written.steps[i]);
      if (heads_ok) heads.push_back(music.heads[i]);
    }
    music.notes = std::move(sorted);
    music.written.steps = steps_ok ? steps : std::vector<int32_t>{};
    music.heads = heads_ok ? heads : std::vector<notation::Point>{};

    // True when each pitch is within two semitones of its written letter in any octave. For step
    // 0, 61 and 58 pass at distances 1 and 2, and 57 fails at 3. The double modulo brings negative
    // steps into 0..6.
    auto spelled = [](const base::SlimList<NoteEvent>& ns, const base::SlimList<int32_t>& st) {
      if (ns.size() != st.size()) return false;
      static constexpr int kNatural[7] = {0, 2, 4, 5, 7, 9, 11};
      for (std::size_t i = 0; i < ns.size(); ++i) {
        int d = int(ns[i].midi) - kNatural[((st[i] % 7) + 7) % 7];
        int r = ((d % 12) + 12) % 12;
        if (std::min(r, 12 - r) > 2) return false;
      }
      return true;
    };
    // The flag can be cleared here but not set.
    if (music.written.complete)
      music.written.complete = !repair && spelled(music.notes, music.written.steps) &&
                               spelled(music.held, music.written.held_steps) &&
                               spelled(music.tied, music.written.tied_steps);
  }

  std::vector<notation::TabStaff> out;
  for (const auto& t : tabs) out.push_back({t.top / sy, t.bottom / sy, t.x0 / sx, t.x1 / sx, t.staff});
  return out;
}

}  // namespace score_reader::tab
