#pragma once
// Two clean-ups of the page readings before a score is assembled: slivers (very narrow empty bars
// beside a repeat sign or at the end of a system, that would become empty written bars) are taken
// out, multi-bar rests (one printed bar standing for several bars of rest) become that many
// empty bars, and the two pieces of a bar cut by a line's end become one bar. Marks that name bars
// by their index follow the bars they named.
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/notation/pages_view.hpp"

namespace score_reader::assembly {

using Pages = std::vector<notation::PageNotation>;
using notation::EditedPages;
using notation::PagesView;

// Indexes of the sliver measures of a page.
std::set<std::size_t> slivers(const notation::PageNotation& page);
// The pages without their slivers, or nothing when no page has one.
std::optional<Pages> without_slivers(const Pages& pages);
// The same in `pages` themselves (only the pages that change are copied); false when none has one.
bool drop_slivers(EditedPages& pages);

// A multi-bar rest expands to at most this many bars; a longer count is read as one bar.
inline constexpr uint32_t kMaxRestBars = 1000;
// How many bars a multi-bar rest stands for (two or more), or nothing for any other measure.
std::optional<uint32_t> multirest_count(const notation::Measure& m);
notation::PageNotation expand_page(const notation::PageNotation& page);
// Every page expanded, or nothing when no measure is a multi-bar rest.
std::optional<Pages> expanded(const Pages& pages);
bool expand_multirests(EditedPages& pages);

// A bar cut by a line's end, its first piece ending a system and its second opening the next
// system (on the same page or over a page turn), on every staff of the two systems: both pieces
// read, short of the one bar length they expect and together exactly that length, without a tie
// from one to the other, the second system starting no movement. Such bars become one bar each,
// the second piece's notes after the first's; nothing when no bar is cut.
std::optional<Pages> cut_bars_joined(const Pages& pages);
bool join_cut_bars(EditedPages& pages);
// Whether a repeat sign or an ending stands between the first piece (the last measure of its
// line, on page `pa`) and the second (the first of the next, on page `pb`): a repeat's end at the
// first's right edge, a repeat's start at the second's left edge, or an ending over either. Two
// short bars there are the two sides of the sign, not one bar cut by the line's end.
bool form_between(const notation::PageNotation& pa, const notation::Measure& first, const notation::PageNotation& pb,
                  const notation::Measure& second);

// Moves every bar index held by the page's marks through `to` (the new index of each old
// measure, none for one removed); a mark whose bar is gone loses that reference.
void remap_measures(notation::PageNotation& page, const std::vector<std::optional<std::size_t>>& to);
// After a step that removed and inserted bars of a page (the barline alignment), the marks of
// `after` follow each bar of `before` to the bar with the same staff and edges.
void follow_measures(const notation::PageNotation& before, notation::PageNotation& after);

}  // namespace score_reader::assembly
