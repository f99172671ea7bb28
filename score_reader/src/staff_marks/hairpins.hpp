#pragma once
// Hairpins: crescendo and diminuendo wedges among the drawn strokes of a page, placed on a staff
// with the note where each starts and the note or bar end where it stops; the halves of a
// hairpin broken at a system's end are joined.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::hairpins {

using notation::Hairpin;
using notation::Wedge;

// The narrow end: meeting in a point, or left open (on the left of a crescendo, the right of a
// diminuendo).
enum class Shape { Closed, OpenLeft, OpenRight };

std::vector<Hairpin> page_hairpins(const primitives::PagePrimitives& prims, const notation::PageNotation& page);

// The staff a wedge from xl to xr at height y with the given opening stands by, and the staff
// space across (r the aspect); none when it is no hairpin there.
std::optional<std::pair<std::size_t, float>> placed(const std::vector<notation::Staff>& staves, float r, float xl,
                                                    float xr, float y, float opening);

Hairpin hairpin(const notation::PageNotation& page, std::size_t staff, Wedge wedge, Shape shape, float xl, float xr,
                float y, float unit, float start_offset);

// The note a hairpin starting at xl begins at, on staff s.
std::optional<notation::NoteRef> start_at(const notation::PageNotation& page, std::size_t staff, float xl, float unit,
                                          float start_offset);

void join_halves(const notation::PageNotation& page, std::vector<Hairpin>& hairpins);

// The staff that continues a staff on the next system, found as a slur's continuation is: the
// staff in the same place when the two systems have as many staves, else the staff of the same name.
std::optional<std::size_t> next_line_staff(const notation::PageNotation& page, std::size_t staff);

}  // namespace score_reader::hairpins
