#pragma once
// The score's reading as the passage and the tape take it, one notation a page, named without the
// notation's own header, for the files that only pass the reading along.
#include <vector>

namespace score_reader::notation {
struct PageNotation;
}  // namespace score_reader::notation

namespace client::notation_tools::passage {

using Pages = std::vector<score_reader::notation::PageNotation>;

}  // namespace client::notation_tools::passage
