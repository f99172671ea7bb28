#pragma once
// Whole pages read: every staff of every system through the staff reader, state carried from
// system to system and from page to page, bars cut by line breaks put back together, then the
// marks around the staves. `read_score` gives one reading per page, in page order.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/page_reading/bars.hpp"
#include "score_reader/src/staff_marks/tab.hpp"
#include "score_reader/src/page_reading/line_breaks.hpp"
#include "score_reader/src/page_reading/named.hpp"
#include "score_reader/src/page_reading/ties.hpp"
#include "score_reader/src/page_reading/profile.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/staff_reading/read_staff.hpp"

namespace score_reader::pdf {
class ScorePdf;
}

namespace score_reader::page_reading {

// A complete reading for a bar of a page read before: the bar's page, its index there, its music.
struct Fix {
  std::size_t page = 0;
  std::size_t bar = 0;
  notation::MeasureMusic music;
};

// What one page leaves for the next (and one system for the next within a page): entries per
// staff of the last system read, matched to the staves of the next by position or name.
struct Carry {
  CarriedList<staff_reading::Carried> staff_state;  // clef and key at the end of each staff's line
  CarriedList<std::optional<staff_reading::Meter>> meters;
  CarriedList<std::optional<notation::MeasureMusic>> last_bars;
  CarriedList<std::optional<Tail>> tails;
  CarriedList<std::optional<std::vector<LineEnd>>> line_ends;  // the notes tied out past each line's end
  std::vector<Fix> fixes;
  std::optional<staff_reading::Meter> default_meter;
  std::optional<Frac> short_bar;  // the upbeat's length
  bool seen_triplets = false;
  bool seen_sextuplets = false;
  std::size_t page = 0;                   // index of the page being read
  std::optional<tab::Tuning> tab_tuning;  // the tablature's tuning, once read
};

// What the system loop gives besides the page's measures.
struct Loop {
  std::vector<notation::Measure> measures;
  std::vector<staff_reading::StaffRead> reads;  // one per staff, in staff order
  // The bars whose held-in start the staves could not settle alone, indexed into `measures`.
  std::vector<bars::Pending> pending;
  // Per staff: some of its bar lines are drawn only between it and a neighbouring staff.
  std::vector<bool> mensurstrich;
  // (staff, index in `measures` of its first bar) of the staves whose first two bars each open
  // with a clef and a time signature, and, on a page that starts a piece, of the staves of its
  // first system whose first bar holds only a few unread notes: prefatory bars, dropped once
  // every staff of the system shows one.
  std::vector<std::pair<std::size_t, std::size_t>> prefatory;
  std::vector<std::pair<std::size_t, std::size_t>> incipits;
  // What staff_inputs gave, when the staves were read from the page's own scene with nothing set
  // apart: the same the page's arcs are given by.
  std::optional<PageInputs> page_inputs;
};

// The page's bars that only show a staff's prefatory signs or first notes before the music
// starts, as indexes into its measures, ascending: from `prefatory`, the first bar of each listed
// staff whose whole system (by `system_of_staff`) is listed; from `incipits`, the first bars of
// all its staves, but only when every staff of the page's first system is among them.
std::vector<std::size_t> bars_to_drop(std::span<const std::pair<std::size_t, std::size_t>> prefatory,
                                      std::span<const std::pair<std::size_t, std::size_t>> incipits,
                                      std::span<const uint64_t> system_of_staff);

// The name printed before each staff of the scene, where its primitives show one.
std::vector<std::optional<std::string>> staff_names(const page::PageScene& scene);
// Reads every staff of the scene in turn. `scale` divides x and y into the units of the bars
// (the page size for page fractions, 1 for points). A digit standing where one of `fingerings`
// was found (boxes in page fractions) is a finger's, not a tuplet's number.
Loop system_loop(const page::PageScene& scene, Carry& carry, std::pair<float, float> scale,
                 const notation::PageFingerings& fingerings = {});

notation::PageNotation read_scene(const page::PageScene& scene, Carry& carry);

// What the scene's page tells of its engraving: its producer words and the font of its first
// notehead; and the engraver they name.
PageFonts fonts_of(const page::PageScene& scene);
notation::SlurEngraver engraver_of_scene(const page::PageScene& scene);

// Settles each fixed bar on the page it belongs to; a fix for a page or bar that does not exist is
// dropped. The list is left empty.
void apply_fixes(std::vector<notation::PageNotation>& pages, std::vector<Fix>& fixes);

// Gives the bars whose time signatures the staves could not read as glyphs (all bars of a page
// whose music is set in a text font, the bars of staves drawn as shapes) the bar length most of
// them read, over all the pages together; bars that read another length are refused.
void settle_unmetered(std::vector<notation::PageNotation>& pages);

// The pages, each given by its primitives, or nothing where the reading stops.
using PageSource = std::function<std::optional<primitives::PagePrimitives>(std::size_t)>;
std::vector<notation::PageNotation> read_pages(std::size_t page_count, const PageSource& page);

// The stored reading when the PDF carries a valid one, else every page read in turn.
std::vector<notation::PageNotation> read_score(const pdf::ScorePdf& score);

}  // namespace score_reader::page_reading
