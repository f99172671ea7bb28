#pragma once
// The chords of a bar's staff and of its tablature, as sets of pitches, and how they compare: the
// helpers of the tablature check (tab_check.cpp).
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/frac.hpp"
#include "score_reader/src/notation/measure.hpp"

namespace score_reader::tab::chords {

// Sorted distinct pitches.
using Set = std::vector<int>;

Set set_of(std::vector<int> p);

// The pitches sounding at one onset of a staff.
struct StaffChord {
  Frac onset;
  std::vector<int> pitches;
};

// The chords of the note lists, by onset.
std::vector<StaffChord> staff_chords(const std::vector<const base::SlimList<notation::NoteEvent>*>& lists);
// The tablature's notes (x, pitch), sorted by x, grouped into chords no wider than `width`.
std::vector<std::vector<int>> group(const std::vector<std::pair<float, int>>& notes, float width);
std::vector<Set> sets(const std::vector<StaffChord>& cs);
std::vector<Set> sets(const std::vector<std::vector<int>>& cs, int shift = 0);
// The same chords, the tablature's `shift` semitones up.
bool exact(const std::vector<StaffChord>& staff, const std::vector<std::vector<int>>& tab, int shift);
// The same chords within a semitone, note by note.
bool near(const std::vector<StaffChord>& staff, const std::vector<std::vector<int>>& tab, int shift);
std::string text_of(const std::vector<Set>& s);

}  // namespace score_reader::tab::chords
