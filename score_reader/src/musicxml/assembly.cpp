/*
 * Gives staff bars an order and a tolerant match, puts the reasons a score cannot be written into
 * words, and connects the export's interface to the reader's own modules. Most Reader methods here
 * hand the pages or the bar straight on and return the result; the others turn it into the plain
 * strings and numbers the interface uses. score_assembly() gives access to all of this through one
 * shared, constant object.
 */
#include "score_reader/src/musicxml/assembly.hpp"

#include <bit>
#include <cmath>
#include <tuple>

namespace score_reader::musicxml {

// Comparing bits gives a strict order for every float, NaN included, as a map key needs. It is
// exact: edges that differ in the last bit are separate keys, and negative edges sort after
// positive ones.
bool operator<(const BarKey& a, const BarKey& b) {
  return std::tuple(a.page, a.staff, std::bit_cast<uint32_t>(a.x)) <
         std::tuple(b.page, b.staff, std::bit_cast<uint32_t>(b.x));
}

// A tolerance cannot serve as a map's order, because two edges can each be near a third and not
// near each other. A NaN edge is near nothing.
bool BarKey::near(std::size_t p, std::size_t s, float other) const {
  return page == p && staff == s && std::fabs(x - other) < 1e-4f;
}

}  // namespace score_reader::musicxml

// ---------------------------------------------------------------------------------------------
// The score reader's assembly.

#include <fmt/format.h>

#include "score_reader/src/assembly/bar.hpp"
#include "score_reader/src/assembly/cleanup.hpp"
#include "score_reader/src/assembly/hidden.hpp"
#include "score_reader/src/assembly/marks.hpp"
#include "score_reader/src/assembly/numbers.hpp"
#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/musicxml/assembly_reader.hpp"
#include "score_reader/src/staff_marks/tempo.hpp"
#include "score_reader/src/staff_reading/salvage.hpp"

namespace score_reader::musicxml {

std::string place_words(std::size_t page, std::size_t staff, float x, const Why& why) {
  // Indexed by the reason's tag, so the order of the entries must follow the tags; a tag past the
  // end gets the general wording.
  static constexpr std::string_view kWords[] = {
      "no system of the score has bars",
      "the bar was not read",
      "not every note of the bar is spelled",
      "no time signature can be written for the bar",
      "the key signature is missing or not a standard one",
      "the bar has notes but no clef",
      "the system has another number of staves than the parts",
      "the staves disagree on their bars",
      "the notes do not add up to the time signature",
      "a note or gap has a length no written value has",
      "notes of one voice overlap",
      "a tie meets no note on the other side",
      "a tuplet does not close or mixes ratios",
  };
  std::string_view words = why.tag < std::size(kWords) ? kWords[why.tag] : "the bar cannot be written";
  // The first reason concerns the whole score, so no place is named.
  if (why.tag == 0) return std::string(words);
  // Indices count from 0 and the words from 1: page 1, staff 0, x 0.4123 reads "page 2, staff 1,
  // bar at 0.412".
  std::string out = fmt::format("page {}, staff {}, bar at {:.3f}: {}", page + 1, staff + 1, x, words);
  // Only the reason about an unwritable length carries one, and a zero numerator or denominator is
  // left out.
  if (why.tag == 9 && why.length.den != 0 && why.length.num != 0) out += fmt::format(" ({})", why.length.text());
  return out;
}

namespace reading {

// Flattens each mark to a line of text naming its page, staff and onset. These strings are all
// that is kept of the marks.
AnchoredMarks Reader::anchored(const Pages& pages) const {
  assembly::Anchored a = assembly::anchored(pages);
  AnchoredMarks out;
  auto where = [](const assembly::NoteKey& k) {
    return fmt::format("page {} staff {} at {}", k.page + 1, k.staff + 1, k.onset.text());
  };
  for (const auto& s : a.slurs) out.slurs.push_back("slur " + where(s.from) + " to " + where(s.to));
  for (const auto& l : a.lyrics) out.lyrics.push_back(l.mark.text + " " + where(l.key));
  // An entry with several articulations on one note gives one string for each name.
  for (const auto& x : a.articulations)
    for (const auto& n : x.names) out.articulations.push_back(n + " " + where(x.key));
  for (const auto& d : a.dynamics) out.dynamics.push_back(d.text + " " + where(d.key));
  for (const auto& c : a.chords) out.chords.push_back(c.chord.kind_text + " " + where(c.key));
  // Any kind other than a crescendo is worded as a diminuendo, and only the start of the hairpin
  // is told.
  for (const auto& h : a.hairpins)
    out.hairpins.push_back(std::string(h.kind == notation::Wedge::Crescendo ? "crescendo " : "diminuendo ") +
                           where(h.start));
  return out;
}

std::optional<Pages> Reader::without_slivers(const Pages& pages) const { return assembly::without_slivers(pages); }

std::optional<Pages> Reader::with_multirests_expanded(const Pages& pages) const { return assembly::expanded(pages); }
std::optional<Pages> Reader::with_cut_bars_joined(const Pages& pages) const { return assembly::cut_bars_joined(pages); }

std::optional<Pages> Reader::with_hidden_staves(const Pages& pages) const {
  return assembly::with_hidden_staves(pages);
}

std::optional<Why> Reader::unwritable_alone(const notation::MeasureMusic& m) const {
  return assembly::unwritable_alone(m);
}

std::optional<notation::MeasureMusic> Reader::rounded(const notation::MeasureMusic& m) const {
  return assembly::rounded(m);
}

std::optional<notation::MeasureMusic> Reader::from_eye(const base::SlimList<notation::EyeNote>& notes,
                                                       Frac expected) const {
  // Without notes, or with a bar length of zero, there is nothing to time the positions against.
  if (notes.empty() || expected.num == 0) return std::nullopt;
  return staff_reading::from_eye(notes, expected);
}

std::vector<MovementStart> Reader::movement_starts(const Pages& pages) const {
  std::vector<MovementStart> out;
  for (const movements::MovementStart& m : movements::movement_starts(pages)) {
    MovementStart s;
    // The enum's values are the numbers the interface documents, 0 for a heading to 3 for an
    // indent, so reordering StartCue would change what callers read.
    for (movements::StartCue c : m.cues) s.cues.push_back(static_cast<uint8_t>(c));
    s.page = m.page;
    s.staff = m.top_staff;
    s.title = m.heading;
    out.push_back(std::move(s));
  }
  return out;
}

// Takes the heading after running headers are dropped, so one printed on two or more pages gives
// nothing.
std::optional<std::string> Reader::first_heading(const Pages& pages) const {
  auto systems = movements::systems(pages);
  if (systems.empty()) return std::nullopt;
  return systems.front().second.heading;
}

std::optional<std::string> Reader::first_title(const Pages& pages) const { return movements::first_title(pages); }

std::optional<std::size_t> Reader::bar_under(const notation::PageNotation& page, std::size_t staff, float x) const {
  return tempo::bar_under(page, staff, x);
}

std::optional<uint64_t> Reader::printed_number(const Pages& pages, std::size_t page, std::size_t measure) const {
  // The index is built from all the pages on each call, so asking for every bar in a loop repeats
  // that work each time.
  return assembly::number_bars(pages).number_of(page, measure);
}

}  // namespace reading

const Assembly& score_assembly() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const reading::Reader reader;
  return reader;
}

}  // namespace score_reader::musicxml
