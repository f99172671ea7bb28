#pragma once
// Ties marked on a page's bars. A tie joins a note to the next note of the same pitch; its two
// notes stay in the bars' `notes`, the first listed in its bar's `tied_out` and the second in
// its bar's `tied` (the same bar or a later one), so that a player or exporter sounds them as
// one note. A tie running off the end of a line marks only its first note, one coming in from
// the line before only its second.
//
// Which arcs of a staff line are ties, and between which heads: `ties_of` judges each arc
// against the heads of the staff under the page's engraving profile and a few fixed ones,
// pairing a start head with an end head on the same staff step; arcs cut by the line's ends give
// notes tied out past its right end and candidate notes tied in at its left.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/page_reading/profile.hpp"
#include "score_reader/src/page_reading/slurs.hpp"
#include "score_reader/src/staff_reading/read_staff.hpp"

namespace score_reader::page_reading {


// How sure the reading of a tie arriving at a line's start is.
enum class Incoming : uint8_t { Sure, Likely, Unsure };

// The ties of one staff line; head indexes are into the staff's symbol list.
struct Ties {
  std::vector<std::pair<std::vector<std::size_t>, Incoming>> incoming;  // candidate ends, best first
  std::map<std::size_t, notation::Ornamentation> ornaments;             // filled by the staff's reader
  std::map<std::size_t, std::int32_t> steps;                            // filled by the staff's reader
  std::map<std::size_t, std::optional<std::size_t>> tied_from;          // end head -> start head
  std::set<std::size_t> tied_out;
  std::set<std::size_t> doubtful;
  std::set<std::size_t> tied_in;  // filled by the staff's reader
  friend bool operator==(const Ties&, const Ties&) = default;
};

// The fixed profiles the tie search tries besides the page's own.
ArcRules loose_profile();
ArcRules wide_profile();
ArcRules far_dorico_profile();

// The arcs are judged in turn, so that two arcs reaching one note share it out: a later arc may
// take the end an earlier one claimed, which then moves to its other pairing or is no tie. When
// `made` is given, (*made)[i] tells whether arc i ends as a tie (between two heads, out past the
// line's end or coming in at its start); when `ends` is given, (*ends)[i] is the head arc i's tie
// between two heads ends on.
Ties ties_of(const layout::StaffPt& staff, std::span<const notation::G> glyphs, std::span<const ArcPt> arcs,
             const ArcRules& profile, std::vector<bool>* made = nullptr,
             std::vector<std::optional<std::size_t>>* ends = nullptr);

// The heads with a slur piece near before them: their ties are in doubt.
std::unordered_set<std::size_t> slur_piece_doubts(const layout::StaffPt& staff, std::span<const notation::G> glyphs);

// One note left open at a line's end.
struct Sounding {
  std::uint8_t midi = 0;
  friend bool operator==(const Sounding&, const Sounding&) = default;
};
struct TiedEnd {
  std::int32_t step = 0;
  std::uint8_t midi = 0;
  friend bool operator==(const TiedEnd&, const TiedEnd&) = default;
};
using LineEnd = std::variant<Sounding, TiedEnd>;

// Marks the notes the ties join. A note tied in over a bar line that prints no accidental of its
// own sounds the pitch tied over; when it is tied out again past its line's end, the pitch its
// staff's `line_ends` carry to the next line follows it.
void mark_ties(std::vector<notation::Measure>& measures, const std::vector<std::vector<StaffArc>>& arcs_by_staff,
               std::vector<std::optional<std::vector<LineEnd>>>* line_ends = nullptr);

// The notes a line leaves open for the next: its tied-out notes, then the notes still sounding at
// its last bar's end; nothing when the line carries nothing.
std::optional<std::vector<LineEnd>> carried_out(const std::vector<notation::Measure>& measures,
                                                const std::set<std::size_t>& tied_out,
                                                const std::map<std::size_t, std::uint8_t>& pitches,
                                                const std::map<std::size_t, std::int32_t>& steps);

// The arcs of the scene given to the staves they lie by, classified. When `line_ends` is given,
// it gets, per staff, what the staff's line leaves open for its next line (`carried_out` of its
// bars, the notes tied out past its end and the pitches its reading gave them).
// `read`, when given, is what staff_inputs gives for the scene with nothing set apart (the staves
// read it already); otherwise it is worked out here.
struct PageInputs {
  std::vector<staff_reading::StaffInput> staves;
  std::vector<page::Tuplet> drawn_tuplets;
};
std::vector<std::vector<StaffArc>> staff_arcs_of(const page::PageScene& scene, const notation::PageNotation& page,
                                                 const ArcRules& rules,
                                                 std::vector<std::optional<std::vector<LineEnd>>>* line_ends = nullptr,
                                                 const PageInputs* read = nullptr);

// A line's first bar takes over the pitches its notes tied in from the line before were tied out
// at: a note of the staff's first bar that a tie reaches from before the line, standing on the
// staff step of a tied-out note, sounds that note's pitch (the accidental written before the
// line's end holds over the tie whatever the new line's key says). A note so changed that is tied
// out again past this line's end changes in `onward` too, this line's own line ends.
void take_tied_in(std::vector<notation::Measure>& measures, std::size_t staff, const std::vector<LineEnd>& ends,
                  std::optional<std::vector<LineEnd>>* onward = nullptr);

}  // namespace score_reader::page_reading
