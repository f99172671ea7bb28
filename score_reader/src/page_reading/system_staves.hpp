#pragma once
// Steps of reading a page's staves one after another, apart from the loop that calls them: marking
// solo staves, bar lines drawn between staves, a meter carried in by mistake, and the one-bar
// repeat signs at a line's start.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/page_reading/bars.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/scene/layout.hpp"

namespace score_reader::page_reading {

// The page's music font: the font of its first note head, lower-cased.
std::string music_font(const page::PageScene& scene);
// The engraver's habits the staves are read with, from the page's music font (the font of its
// first note head) and producer: capella glyphs, a Finale font, an Opus or Helsinki font (and,
// with one, a solo part whose staves each stand alone), a page made by Dorico. Gives whether the
// cross-staff search takes the Finale, Opus and capella conventions.
bool mark_engraver_flags(const page::PageScene& scene, std::vector<staff_reading::StaffInput>& inputs);
// The page's vertical lines joined into whole bar and system lines (pieces that overlap are joined
// on pages in an Opus or Helsinki font, only pieces that barely meet on pages with a "tef" font),
// and how its bar lines sit against note heads.
std::vector<layout::Plumb> bar_plumbs(const page::PageScene& scene, bars::Flavour& flavour);
// Bar lines drawn only in the gaps between staves are the bar lines of the staves on both sides:
// they are given to the staves' inputs, and the staves that have them are marked.
std::vector<bool> gap_bar_lines(const page::PageScene& scene, const std::vector<layout::Plumb>& plumbs,
                                const std::vector<std::vector<notation::G>>& symbols,
                                std::vector<staff_reading::StaffInput>& inputs);
// A fully named system after one whose staves were all unnamed may carry a meter that is not
// its own: when the bars do not fill, read again without one, and when the bars then read
// one length, read with that length as the meter.
void reread_without_carried_meter(const staff_reading::StaffInput& in,
                                  const std::vector<std::optional<std::string>>& system_names, const Carry& into,
                                  std::optional<Frac> upbeat_in, staff_reading::Tally& tally,
                                  staff_reading::StaffRead& read, std::optional<Frac>& upbeat);
// Whether the staff's lines run past the top or bottom edge of a page `height` points high.
bool cut_by_page_edge(const layout::StaffPt& staff, float height);
// Refuses the bars that read shorter than their expected length, keeping their readings; the first
// bar is spared when the line before left a bar open (`open_before`), the last when it may go on
// in the next line (`open_after`).
void refuse_short_bars(std::vector<notation::Measure>& measures, bool open_before, bool open_after);
// Line start: one-bar repeat signs play the bar before them (for the first bar, the staff's
// last bar of the line before), then the bar the previous line left open is completed by
// this line's first bar.
void line_start_repeats(staff_reading::StaffRead& read, const staff_reading::StaffInput& in, const Carry& into,
                        const std::vector<std::optional<std::string>>& system_names, std::size_t place,
                        const layout::StaffPt& st, const std::vector<std::array<std::pair<float, float>, 4>>& slashes,
                        float scale);

}  // namespace score_reader::page_reading
