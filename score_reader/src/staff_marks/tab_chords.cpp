// The chords of a bar's staff and of its tablature, as sets of pitches, and their comparisons
// (tab_chords.hpp).
#include "score_reader/src/staff_marks/tab_chords.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdlib>

namespace score_reader::tab::chords {

using notation::NoteEvent;

// Doubled pitches collapse, so a unison fretted on two strings compares equal to a single head.
Set set_of(std::vector<int> p) {
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  return p;
}

// Notes of different lists join one chord when their onsets are equal, and doubled pitches stay
// until set_of(). A later list can bring an earlier onset, hence the sort at the end.
std::vector<StaffChord> staff_chords(const std::vector<const base::SlimList<NoteEvent>*>& lists) {
  std::vector<StaffChord> out;
  for (const auto* l : lists)
    for (const auto& n : *l) {
      auto it = std::find_if(out.begin(), out.end(), [&](const StaffChord& c) { return c.onset == n.onset; });
      if (it == out.end()) {
        out.push_back({n.onset, {}});
        it = out.end() - 1;
      }
      it->pitches.push_back(n.midi);
    }
  std::stable_sort(out.begin(), out.end(), [](const StaffChord& a, const StaffChord& b) { return a.onset < b.onset; });
  return out;
}

// The width counts from the chord's first note, not from the previous one: with width 5, x of 0, 3
// and 6 gives {0, 3} and {6}. A note exactly at the width opens a new chord.
std::vector<std::vector<int>> group(const std::vector<std::pair<float, int>>& notes, float width) {
  std::vector<std::vector<int>> out;
  float first = 0;
  for (const auto& [x, p] : notes) {
    if (!out.empty() && x < first + width) {
      out.back().push_back(p);
    } else {
      out.push_back({p});
      first = x;
    }
  }
  return out;
}

std::vector<Set> sets(const std::vector<StaffChord>& cs) {
  std::vector<Set> out;
  for (const auto& c : cs) out.push_back(set_of(c.pitches));
  return out;
}
std::vector<Set> sets(const std::vector<std::vector<int>>& cs, int shift) {
  std::vector<Set> out;
  for (const auto& c : cs) {
    Set s = set_of(c);
    // Adding one number to every pitch keeps the set sorted and distinct.
    for (int& p : s) p += shift;
    out.push_back(s);
  }
  return out;
}

bool exact(const std::vector<StaffChord>& staff, const std::vector<std::vector<int>>& tab, int shift) {
  return staff.size() == tab.size() && sets(staff) == sets(tab, shift);
}

// Pitches are compared by rank: {60, 64} fits {61, 64} but not {60}, and differing chord counts
// fail at once.
bool near(const std::vector<StaffChord>& staff, const std::vector<std::vector<int>>& tab, int shift) {
  if (staff.size() != tab.size()) return false;
  auto a = sets(staff);
  auto b = sets(tab, shift);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (std::size_t r = 0; r < a[i].size(); ++r)
      if (std::abs(a[i][r] - b[i][r]) > 1) return false;
  }
  return true;
}

std::string text_of(const std::vector<Set>& s) { return fmt::format("{}", s); }

}  // namespace score_reader::tab::chords
