// A reading read from a file is data from outside: every index in it must point into its page.
#include <fmt/format.h>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/staff_marks/harmony.hpp"

namespace score_reader::notation {

namespace {

// Checks that each ornament and grace note names a note of the same reading m; bar and what serve
// only the message. An index equal to the note count is already out of range: with 4 notes, 3
// passes and 4 fails, and a reading without notes can carry neither an ornament nor a grace note.
base::Result<void> music_indexes(const MeasureMusic& m, std::size_t bar, const char* what) {
  for (const auto& [note, orn] : m.ornaments)
    if (note >= m.notes.size())
      return base::err(fmt::format("The stored reading is damaged: an ornament of bar {} ({}) names note {} of {}.",
                                   bar, what, note, m.notes.size()));
  for (const Grace& g : m.graces)
    if (g.note >= m.notes.size())
      return base::err(fmt::format("The stored reading is damaged: a grace note of bar {} ({}) names note {} of {}.",
                                   bar, what, g.note, m.notes.size()));
  return base::ok();
}

}  // namespace

// Goes through the page's lists in turn and returns an error for the first bad index, changing
// nothing. Order matters inside a step: a bar index is tested before it is used to reach the notes
// of that bar.
base::Result<void> PageNotation::validate() const {
  const std::size_t staff_count = staves.size();
  auto staff_ok = [&](uint64_t s, const char* what) -> base::Result<void> {
    if (s >= staff_count)
      return base::err(fmt::format("The stored reading is damaged: {} names staff {} of a page with {} staves.", what,
                                   s, staff_count));
    return base::ok();
  };
  // The bar must be tested first, because the lines after it index measures with r.measure.
  auto note_ok = [&](const NoteRef& r, const char* what) -> base::Result<void> {
    if (r.measure >= measures.size())
      return base::err(fmt::format("The stored reading is damaged: {} names bar {} of a page with {} bars.", what,
                                   r.measure, measures.size()));
    const MeasureMusic* m = reading_of(measures[r.measure].music);
    // A bar without a reading counts as having no notes, so every reference to a note in it is
    // refused, note 0 included.
    std::size_t notes = m ? m->notes.size() : 0;
    if (r.note >= notes)
      return base::err(fmt::format("The stored reading is damaged: {} names note {} of bar {}, which has {}.", what,
                                   r.note, r.measure, notes));
    return base::ok();
  };
  // System numbers are bounded by the number of staves: on a page of 4 staves, system 3 passes and
  // system 4 fails.
  for (std::size_t i = 0; i < staves.size(); ++i)
    if (staves[i].system >= staff_count)
      return base::err(fmt::format("The stored reading is damaged: staff {} is in system {} of at most {}.", i,
                                   staves[i].system, staff_count));
  for (std::size_t i = 0; i < measures.size(); ++i) {
    const Measure& m = measures[i];
    TESSALINE_TRY_VOID(staff_ok(m.staff, "a bar"));
    // A bar can hold several readings with different note counts, so each is checked against its
    // own notes; an index that fits one of them may be out of range in another.
    if (const MeasureMusic* r = reading_of(m.music)) TESSALINE_TRY_VOID(music_indexes(*r, i, "its reading"));
    if (m.partial) TESSALINE_TRY_VOID(music_indexes(*m.partial, i, "its partial reading"));
    for (const MeasureMusic& r : m.readings) TESSALINE_TRY_VOID(music_indexes(r, i, "another reading"));
  }
  for (const TabStaff& t : tabs) TESSALINE_TRY_VOID(staff_ok(t.staff, "a tablature staff"));
  for (const DetectedFingering& f : fingerings.fingerings) TESSALINE_TRY_VOID(staff_ok(f.staff_index, "a fingering"));
  for (const RepeatBar& r : form.repeats) TESSALINE_TRY_VOID(staff_ok(r.staff, "a repeat bar"));
  for (const VoltaMark& v : form.voltas) TESSALINE_TRY_VOID(staff_ok(v.staff, "a volta bracket"));
  for (const JumpMark& j : form.jumps) TESSALINE_TRY_VOID(staff_ok(j.staff, "a jump mark"));
  // A group is half-open, so its end may equal the staff count: 0 to 4 covers a page of 4 staves.
  // An empty group, with start equal to end, passes too. The two tests together also bound start.
  for (const IndexRange& g : groups)
    if (g.start > g.end || g.end > staff_count)
      return base::err(fmt::format("The stored reading is damaged: a staff group spans staves {} to {} of {}.", g.start,
                                   g.end, staff_count));
  // The two lists are checked apart because joined is an index into the list that holds the slur.
  // With 3 slurs and 1 edge slur, an edge slur may name only slur 0.
  for (const auto* list : {&slurs, &edge_slurs}) {
    for (const Slur& s : *list) {
      TESSALINE_TRY_VOID(staff_ok(s.staff, "a slur"));
      if (s.from) TESSALINE_TRY_VOID(note_ok(*s.from, "a slur"));
      if (s.to) TESSALINE_TRY_VOID(note_ok(*s.to, "a slur"));
      if (s.joined && *s.joined >= list->size())
        return base::err(
            fmt::format("The stored reading is damaged: a slur continues as slur {} of {}.", *s.joined, list->size()));
    }
  }
  for (const SlurSkip& s : slur_skips) TESSALINE_TRY_VOID(staff_ok(s.staff, "a skipped slur"));
  for (const Syllable& s : lyrics) {
    TESSALINE_TRY_VOID(staff_ok(s.staff, "a lyric syllable"));
    if (s.note) TESSALINE_TRY_VOID(note_ok(*s.note, "a lyric syllable"));
  }
  for (const TempoMark& t : tempos) TESSALINE_TRY_VOID(staff_ok(t.staff, "a tempo mark"));
  for (const Articulation& a : articulations) {
    TESSALINE_TRY_VOID(staff_ok(a.staff, "an articulation"));
    if (a.note) TESSALINE_TRY_VOID(note_ok(*a.note, "an articulation"));
  }
  for (const Dynamic& d : dynamics) {
    TESSALINE_TRY_VOID(staff_ok(d.staff, "a dynamic"));
    if (d.note) TESSALINE_TRY_VOID(note_ok(*d.note, "a dynamic"));
  }
  for (const ChordSymbol& c : chords) {
    TESSALINE_TRY_VOID(staff_ok(c.staff, "a chord symbol"));
    if (c.note) TESSALINE_TRY_VOID(note_ok(*c.note, "a chord symbol"));
    // A chord inside a held note stands after its onset and before its end.
    if (c.offset) {
      // This indexes measures without a test of its own and relies on note_ok having passed for
      // c.note just above; keep that order. An offset without a note leaves m null and is refused.
      const MeasureMusic* m = c.note ? reading_of(measures[c.note->measure].music) : nullptr;
      // Both bounds are strict: over a note lasting 1/2, an offset of 1/4 passes, while 0 and 1/2
      // fail. NaN has its own test, so it does not depend on how the comparisons treat it.
      if (!m || c.offset->is_nan() || !(Frac{} < *c.offset) || !(*c.offset < m->notes[c.note->note].dur))
        return base::err("The stored reading is damaged: a chord symbol stands outside the note it is held over.");
    }
    // The steps reach written files as they are: only the letters A to G pass.
    if (!harmony::steps_valid(c.chord))
      return base::err("The stored reading is damaged: a chord symbol's root or bass is not a letter from A to G.");
  }
  for (const Hairpin& h : hairpins) {
    TESSALINE_TRY_VOID(staff_ok(h.staff, "a hairpin"));
    if (h.start) TESSALINE_TRY_VOID(note_ok(*h.start, "a hairpin"));
    // The start must name an existing note, but the stop is tested for its bar alone, so a hairpin
    // may end in a bar that has no reading.
    if (h.stop && h.stop->measure >= measures.size())
      return base::err(fmt::format("The stored reading is damaged: a hairpin stops in bar {} of {}.", h.stop->measure,
                                   measures.size()));
    if (h.joined && *h.joined >= hairpins.size())
      return base::err(fmt::format("The stored reading is damaged: a hairpin continues as hairpin {} of {}.", *h.joined,
                                   hairpins.size()));
  }
  for (const OttavaSpan& o : ottavas) TESSALINE_TRY_VOID(staff_ok(o.staff, "an ottava line"));
  for (const SystemCues& s : systems) TESSALINE_TRY_VOID(staff_ok(s.top_staff, "a system"));
  return base::ok();
}

}  // namespace score_reader::notation
