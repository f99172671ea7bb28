#pragma once
// The staves of a page scene as the staff reader takes them, and every staff of one page read on
// its own through the page reader's system loop (nothing carried in from another page; bar
// positions in points).
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/staff_reading/read_staff.hpp"

namespace score_reader::staff_reading {

// The reading inputs of every staff of the scene, in staff order, without carried state. The
// page glyphs in `not_the_staves` (sorted), read as other marks' (the signs of chord names), are
// left out. The tuplets whose numbers are drawn as shapes (on a page drawn in a music font's
// outlines) join the tuplets of their staves and, when asked for, are given in `shape_tuplets`.
std::vector<StaffInput> staff_inputs(const page::PageScene& scene, std::span<const std::size_t> not_the_staves = {},
                                     std::vector<page::Tuplet>* shape_tuplets = nullptr);

// The template font whose outlines a page without music glyphs draws its music with, by the vote
// over its head-like shapes; none when the page has glyphs or the vote names no font.
std::optional<std::string> page_outline_font(const page::PageScene& scene);

// abcm2ps stacks the hooks of an eighth rest for its shorter rests: two, three or four eighth
// rests each 0.7 to 1.3 spaces above the last and at most 0.6 right of it (0.1 left) become one
// sixteenth, thirty-second or sixty-fourth rest at the lowest hook; taller stacks stay as they are.
void stacked_rest_hooks(float space, std::vector<G>& symbols);

// One reading per staff, in staff order.
std::vector<StaffRead> read_page(const page::PageScene& scene);

}  // namespace score_reader::staff_reading
