/*
 * Ties the marks read on each page to the notes they belong to. Every note reference of a mark is
 * resolved into a key made of page, staff, onset, bar position and pitch, so that later stages can
 * find the note without the page's list indexes. A mark whose note cannot be resolved is dropped
 * without an error. The page's engraver decides which kinds of marks are taken.
 */
#include "score_reader/src/assembly/marks.hpp"

#include <bit>
#include <string>
#include <string_view>
#include <utility>

#include "score_reader/src/page_reading/profile.hpp"

namespace score_reader::assembly {

using notation::Measure;
using notation::MeasureMusic;
using notation::PageNotation;
using notation::SlurEngraver;

// Checks each index before using it: an empty reference, a page, measure or note out of range, or
// a measure without a reading gives nothing.
std::optional<NoteKey> key_of_ref(PagesView pages, std::size_t page, const std::optional<notation::NoteRef>& ref) {
  if (!ref || page >= pages.size()) return std::nullopt;
  const PageNotation& p = pages[page];
  if (ref->measure >= p.measures.size()) return std::nullopt;
  const Measure& m = p.measures[ref->measure];
  const MeasureMusic* r = notation::reading_of(m.music);
  if (!r || ref->note >= r->notes.size()) return std::nullopt;
  const notation::NoteEvent& n = r->notes[ref->note];
  // x0 enters the key as the raw bits of its float, so two keys agree only when x0 is bit for bit
  // the same. A recomputed or rounded x0 would no longer match.
  return NoteKey{page, std::size_t(m.staff), n.onset, std::bit_cast<uint32_t>(m.x0), n.midi};
}

namespace {

musicxml::Chord chord_of(const notation::Chord& c) {
  musicxml::Chord out;
  // Only the first character of the step is used, and an empty step becomes C, for the bass below
  // as well.
  out.root_step = c.root.step.empty() ? 'C' : c.root.step[0];
  out.root_alter = c.root.alter;
  out.kind = std::string(c.kind.view());
  out.kind_text = c.text;
  if (c.bass) out.bass = std::pair{c.bass->step.empty() ? 'C' : c.bass->step[0], c.bass->alter};
  for (const auto& d : c.degrees)
    out.degrees.push_back({d.value, d.alter,
                           d.kind == notation::DegreeType::Add     ? musicxml::DegreeType::Add
                           : d.kind == notation::DegreeType::Alter ? musicxml::DegreeType::Alter
                                                                   : musicxml::DegreeType::Subtract});
  return out;
}

musicxml::Syllabic syllabic_of(notation::Syllabic s) {
  switch (s) {
    case notation::Syllabic::Begin: return musicxml::Syllabic::Begin;
    case notation::Syllabic::Middle: return musicxml::Syllabic::Middle;
    case notation::Syllabic::End: return musicxml::Syllabic::End;
    // Covers every remaining value, so a syllable that is not marked as part of a word counts as a
    // whole one.
    default: return musicxml::Syllabic::Single;
  }
}

}  // namespace

Anchored anchored(PagesView pages) {
  Anchored out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const PageNotation& page = pages[p];
    SlurEngraver e = page.slur_engraver;
    auto key = [&](const std::optional<notation::NoteRef>& r) { return key_of_ref(pages, p, r); };
    if (e != SlurEngraver::Other) {
      for (const notation::Slur& s : page.slurs) {
        if (!s.from) continue;
        std::optional<notation::NoteRef> end = s.to;
        // A slur drawn in two pieces has its start on one and its end on the other. The end is
        // borrowed only from a piece that has no start of its own and curves to the same side.
        // That second piece is skipped by the check on from, so the pair gives one mark.
        if (!end && s.joined && *s.joined < page.slurs.size()) {
          const notation::Slur& o = page.slurs[*s.joined];
          if (!o.from && o.above == s.above) end = o.to;
        }
        auto a = key(s.from), b = key(end);
        if (a && b) out.slurs.push_back({*a, *b, s.above});
      }
      for (const notation::Syllable& s : page.lyrics)
        if (auto k = key(s.note))
          out.lyrics.push_back({musicxml::LyricMark{s.text, syllabic_of(s.syllabic), s.extend, s.verse}, *k});
    }
    // Articulations are not tied to a named engraver as the marks above are. Instead each kind is
    // tested against the engraver, and a mark left with no names is skipped.
    for (const notation::Articulation& a : page.articulations) {
      std::vector<std::string> names;
      for (const auto& n : a.kinds)
        if (page_reading::articulation_written(e, n.view())) names.emplace_back(n.view());
      if (names.empty()) continue;
      if (auto k = key(a.note)) out.articulations.push_back({std::move(names), *k});
    }
    // Dynamics and chord names stand where every engraver that names itself sets them: over or
    // under the note they belong to.
    if (e != SlurEngraver::Other) {
      for (const notation::Dynamic& d : page.dynamics)
        if (auto k = key(d.note)) out.dynamics.push_back({d.text, *k});
      for (const notation::ChordSymbol& c : page.chords)
        if (auto k = key(c.note)) out.chords.push_back({chord_of(c.chord), *k, c.offset.value_or(Frac{})});
    }
    if (e == SlurEngraver::MuseScore || e == SlurEngraver::Dorico) {
      for (const notation::Hairpin& h : page.hairpins) {
        if (!h.start) continue;
        std::optional<notation::Stop> stop = h.stop;
        // A hairpin without its own stop takes that of the piece it is joined to; if that has none
        // either, it is dropped.
        if (!stop && h.joined && *h.joined < page.hairpins.size()) stop = page.hairpins[*h.joined].stop;
        if (!stop) continue;
        auto start = key(h.start);
        if (!start || stop->measure >= page.measures.size() || h.staff >= page.staves.size()) continue;
        const MeasureMusic* r = notation::reading_of(page.measures[stop->measure].music);
        if (!r) continue;
        std::optional<notation::NoteRef> ref;
        bool at_end = false;
        // A stop inside the bar needs a note starting at exactly that onset, otherwise the hairpin
        // is dropped. A stop at or past the bar's end has no such note, so the bar's first note
        // stands in and at_end is set. In a bar of length 1, a stop at 1/2 looks for a note at
        // 1/2, while a stop at 1 takes note 0.
        if (stop->onset < r->length) {
          for (std::size_t i = 0; i < r->notes.size(); ++i)
            if (r->notes[i].onset == stop->onset) {
              ref = notation::NoteRef{stop->measure, i};
              break;
            }
        } else if (!r->notes.empty()) {
          ref = notation::NoteRef{stop->measure, 0};
          at_end = true;
        }
        auto stop_key = key(ref);
        if (!stop_key) continue;
        out.hairpins.push_back({*start, *stop_key, h.wedge, at_end, h.y < page.staves[h.staff].top});
      }
    }
  }
  return out;
}

}  // namespace score_reader::assembly
