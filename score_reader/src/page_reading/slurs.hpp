#pragma once
// Which curved arcs of a page are slurs and which notes each joins. While a staff is read its
// arcs are classified (direction, tie, tuplet number on it, what lies at each end); once every
// staff is read the arcs are attached to notes of the page's bars, each arc that does not become
// a slur is kept with its reason, and the halves of slurs cut by line breaks are paired.
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/page_reading/profile.hpp"
#include "score_reader/src/scene/page_scene.hpp"

namespace score_reader::page_reading {

// One arc as the staff reader hands it over, in page points.
struct ArcPt {
  Rect rect;
  float left_y = 0, right_y = 0;
  float ends_y = 0;
};

// What lies at one end of an arc.
struct ArcNotes {
  std::vector<notation::Point> heads;  // page fractions, nearest first; never empty
  friend bool operator==(const ArcNotes&, const ArcNotes&) = default;
};
enum class Off : uint8_t { BeforeLine, AfterLine, OnRest, SmallHead, NotOneChord, NoNote };
using ArcEnd = std::variant<ArcNotes, Off>;

struct StaffArc {
  ArcEnd start, end;
  Rect rect;  // page fractions
  bool above = false;
  bool tie = false;
  bool tuplet = false;
};

// The stem of an item: its x and the y of its end farther from the head.
using StemEnd = std::optional<std::pair<float, float>>;

// A tie test for one arc; the staff reader's tie finder stands here.
using TieTest = std::function<bool(const ArcPt&)>;

std::vector<StaffArc> staff_arcs(const layout::StaffPt& staff, std::span<const notation::G> items,
                                 std::span<const ArcPt> arcs, std::span<const StemEnd> stem_ends,
                                 std::span<const std::pair<float, float>> tuplet_numbers, float page_width,
                                 float page_height, const ArcRules& rules, const TieTest& tie);

// An end turned into a note of the page; nothing when it runs off the line.
using EndNote = std::variant<std::monostate, notation::NoteRef, notation::Why>;
EndNote note_of(const std::vector<notation::Measure>& measures, std::size_t staff, const ArcEnd& end);

// The staff continuing staff k on the page's next system.
std::optional<std::size_t> next_line_staff(const notation::PageNotation& page, std::size_t k);

struct PageSlurs {
  std::vector<notation::Slur> slurs;
  std::vector<notation::SlurSkip> skips;
  std::vector<notation::Slur> edge;  // halves cut by a page turn
};
PageSlurs page_slurs(const notation::PageNotation& page, const std::vector<std::vector<StaffArc>>& arcs_by_staff);

// Ranges of staves braced as one instrument, system by system.
std::vector<notation::IndexRange> brace_groups_of(const notation::PageNotation& page, const page::PageScene& scene);

}  // namespace score_reader::page_reading
