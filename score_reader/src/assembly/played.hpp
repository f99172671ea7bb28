#pragma once
// The order in which the assembled bars sound. The pages' form signs (repeats, endings, D.C.,
// D.S., Fine, To Coda and Coda) and the movement starts are read as the play-order reader reads
// them for the written bars of the pages, then laid on the bar columns of the assembled parts, so
// that the order indexes the parts' bars whatever the assembly left out, padded or expanded.
#include <cstddef>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/notation/pages_view.hpp"

namespace score_reader::assembly {

// The (page, measure) places of one bar column: the measure of every staff position there.
using Column = std::vector<std::pair<std::size_t, std::size_t>>;

// The column indexes in the order they sound.
std::vector<std::size_t> played_columns(notation::PagesView pages,
                                        const std::vector<Column>& columns);

}  // namespace score_reader::assembly
