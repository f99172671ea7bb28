#pragma once
// Decisions about bars that one staff's reading cannot take alone: which vertical lines of a page
// are the bar lines of a staff (and which, drawn only between staves, bind the bars of several
// staves), when a bar is refused while its reading is kept for the correction views, and which
// bar length the pages without readable time signatures have. Plain computations that change
// the bars given to them in place.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/notation/page.hpp"

namespace score_reader::page_reading::bars {

using notation::G;
using notation::Measure;

// A staff in page points (y down).
struct StaffPt {
  float top = 0;
  float bottom = 0;
  float x0 = 0;
  float x1 = 0;
  float sp = 0;  // line spacing
  std::uint8_t lines = 5;
};

// One joined vertical stroke of the page, in page points.
struct Plumb {
  float x = 0;
  float top = 0;
  float bottom = 0;
};

// How bar lines sit against note heads in the page's engraving: 0 and 1 for the Opus and
// Helsinki fonts (0 with the solo-staff layout), 2 for every other page.
using Flavour = std::uint8_t;

// The bar lines of staff `i`, ascending page x; the staff's right end closes its last bar.
std::vector<float> barlines(std::size_t i, std::span<const StaffPt> staves, std::span<const std::vector<G>> glyphs,
                            std::span<const Plumb> lines, Flavour flavour);

// After a line's last bar line only the cautionary clef, key or time of the next line may stand:
// then the staff's right end, which `barlines` gives as closing a last bar, closes none (the end
// stays when a note head or a rest stands there, or when it is the staff's only bar line).
void drop_empty_end(const StaffPt& s, std::span<const G> glyphs, std::vector<float>& bar_lines);

// Whether a note head hangs at the end `end_y` of the line (x, top, bottom): the line is its stem.
bool head_at(const StaffPt& s, std::span<const G> glyphs, std::span<const Plumb> lines, Flavour flavour, float x,
             float top, float bottom, float end_y);

// Adds to the staves' bar lines the lines drawn only in the gaps between staves; one flag per
// staff, set when it received some.
std::vector<bool> mensurstriche(std::span<const StaffPt> staves, std::span<const std::vector<G>> glyphs,
                                std::span<const Plumb> lines, std::vector<std::vector<float>>& bar_lines);

// Bars bound by lines between the staves share one length: the bars of a column that differ
// from its strict majority (or all of them, without one) are refused keeping their readings.
void share_bar_lengths(std::vector<Measure>& measures, const std::vector<bool>& flags,
                       const std::vector<std::uint64_t>& system_of_staff);

// Refuses a bar as not filling its length, keeping its reading for the correction views: clipped
// to its expected length as its partial reading, or, without one, its heads as left out.
void refuse_keeping_reading(Measure& m);

// The bar length of the pages whose time signatures are not readable: the length most of their
// bars read, when at least three and a strict majority agree.
void meter_of_paths(std::vector<Measure*>& measures);

// A note that runs over the right bar line of its bar: its pitch and voice, onset 0 and the
// overhang as its duration, its head in the bar where it began and its written staff step.
struct CarriedNote {
  notation::NoteEvent note;
  notation::Point head{};
  std::optional<std::int32_t> step;
  friend bool operator==(const CarriedNote&, const CarriedNote&) = default;
};

// What a bar receives over its left bar line: the stretch at its start that notes of the bar
// before still fill, and those notes.
struct HeldIn {
  Frac held;
  std::vector<CarriedNote> notes;
};

// A bar whose held-in start the staff reader could not settle: its reading counted from its
// first written note, the lengths to try in order, its place in the page's measures.
struct Pending {
  notation::MeasureMusic music;
  std::vector<Frac> lengths;
  std::size_t measure = 0;
  bool loose = false;  // skips the check that the notes running over end together
};

using HeldOver = std::pair<notation::MeasureMusic, std::pair<Frac, std::vector<CarriedNote>>>;

// The one-bar repeat signs drawn as a filled four-cornered slash instead of a glyph: flat top and
// bottom edges two spaces apart across the staff's middle, leaning right, with a dot beside its
// upper left and one beside its lower right. One BarRepeat symbol each, over the slash's box;
// the corners are in page points, like the staff's glyphs.
std::vector<G> drawn_bar_repeats(std::span<const std::array<std::pair<float, float>, 4>> quads, const StaffPt& staff,
                                 std::span<const G> glyphs);

// One-bar repeat signs: an empty bar holding one plays the bar before it (the staff's last bar
// of the line before for the first), unless it expects another length.
void play_repeats(std::vector<Measure*>& measures, std::span<const G> glyphs,
                  const std::optional<notation::MeasureMusic>& before, float page_width);

// Re-times reading `r` after what is held into it, at length `len`: the notes running over the
// end are cut there and carried on. None when the reading does not fit.
std::optional<HeldOver> held_over(notation::MeasureMusic r, const HeldIn& in, Frac len, bool loose);

// The bars of staves one brace joins, at one place of a system, are one length. Where no meter
// tells a bar's length, its reading is held to the others': a bar whose length most of them do
// not share, or all of them when no length has most, is refused with its reading kept.
void agree_unmetered_lengths(std::vector<Measure>& measures, std::span<const notation::IndexRange> groups,
                             const std::vector<std::uint64_t>& system_of_staff);

// Settles the pending bars of a page once all its staves are read, from the bar before or from
// the notes of the other staves of the system standing at the same place.
void anchor_held(std::vector<Measure>& measures, std::vector<Pending> pending,
                 const std::vector<std::uint64_t>& system_of_staff, float tolerance);

}  // namespace score_reader::page_reading::bars
