/*
 * Turns a finished page reading into plain text. The bars come first, in page order, with a line
 * for each note; for a note the lists of marks are searched again and those that refer to its bar
 * and index are appended. Fingerings are the exception, being matched by position instead. Tempo
 * marks, hairpins and tablature follow as lines of their own.
 */
#include "score_reader/src/staff_marks/report.hpp"

#include <fmt/format.h>

#include "score_reader/src/notation/syllabic_name.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"

namespace score_reader::staff_marks {

namespace {

// An empty reference matches no note, so a lyric, chord, articulation or dynamic tied to nothing
// does not appear in the output.
bool at(const std::optional<notation::NoteRef>& r, std::size_t m, std::size_t n) {
  return r && r->measure == m && r->note == n;
}

// A fingering belongs to the note whose head lies inside or nearest beside its box.
bool fingering_at(const notation::DetectedFingering& f, const notation::Measure& m, const notation::MeasureMusic& music,
                  std::size_t n) {
  if (f.staff_index != m.staff) return false;
  float cx = (f.rect.left + f.rect.right) / 2;
  // The right edge is excluded, so a fingering centred on a line shared by two bars counts for the
  // later one only. The size test also covers a bar without heads, which makes index 0 below
  // valid.
  if (!(m.x0 <= cx && cx < m.x1) || n >= music.heads.size()) return false;
  std::size_t best = 0;
  // On equal distance the earlier head wins. `heads` is taken to run parallel to the notes, so the
  // index found is compared with n directly.
  for (std::size_t i = 1; i < music.heads.size(); ++i)
    if (std::fabs(music.heads[i].first - cx) < std::fabs(music.heads[best].first - cx)) best = i;
  return best == n;
}

}  // namespace

std::string bar_report(const notation::PageNotation& page) {
  std::string out;
  for (std::size_t mi = 0; mi < page.measures.size(); ++mi) {
    const auto& m = page.measures[mi];
    const auto* music = notation::reading_of(m.music);
    out += fmt::format("bar {} staff {} x {:.3f}..{:.3f}", mi, m.staff, m.x0, m.x1);
    // A refused bar still gets its header line with the reason as a number; marks that refer to
    // its notes are not printed.
    if (!music) {
      out += fmt::format(" refused ({})\n", static_cast<int>(std::get<notation::Err>(m.music).reason));
      continue;
    }
    out += '\n';
    for (std::size_t n = 0; n < music->notes.size(); ++n) {
      const auto& e = music->notes[n];
      out += fmt::format("  {} midi {} at {} for {}", n, e.midi, e.onset.text(), e.dur.text());
      for (const auto& y : page.lyrics)
        if (at(y.note, mi, n))
          out +=
              fmt::format(" | lyric {} \"{}\" {}{}", y.verse, y.text, notation::syllabic_name(y.syllabic), y.extend ? " __" : "");
      for (const auto& c : page.chords)
        if (at(c.note, mi, n)) out += fmt::format(" | chord {} ({})", harmony::name(c.chord), c.chord.kind.view());
      for (const auto& a : page.articulations)
        if (at(a.note, mi, n))
          for (const auto& k : a.kinds) out += fmt::format(" | {}", k.view());
      for (const auto& d : page.dynamics)
        if (at(d.note, mi, n)) out += fmt::format(" | dynamic {}", d.text);
      for (const auto& f : page.fingerings.fingerings)
        if (fingering_at(f, m, *music, n)) out += fmt::format(" | finger {}", f.text);
      out += '\n';
    }
  }
  for (const auto& t : page.tempos) {
    out += fmt::format("tempo staff {} x {:.3f} \"{}\"", t.staff, t.x, t.words);
    if (t.metronome) out += fmt::format(" {} {}", t.metronome->unit.view(), t.metronome->per_minute);
    out += '\n';
  }
  for (const auto& h : page.hairpins) {
    out += fmt::format("hairpin staff {} {} {:.3f}..{:.3f}", h.staff,
                       h.wedge == notation::Wedge::Crescendo ? "crescendo" : "diminuendo", h.x0, h.x1);
    // The start is given as a note index but the end as an onset within its bar, and either can be
    // missing.
    if (h.start) out += fmt::format(" from bar {} note {}", h.start->measure, h.start->note);
    if (h.stop) out += fmt::format(" to bar {} at {}", h.stop->measure, h.stop->onset.text());
    if (h.runs_on) out += " runs on";
    if (h.comes_in) out += " comes in";
    out += '\n';
  }
  for (const auto& t : page.tabs) out += fmt::format("tablature under staff {}\n", t.staff);
  return out;
}

}  // namespace score_reader::staff_marks
