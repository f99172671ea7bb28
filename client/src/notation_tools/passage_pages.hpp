#pragma once
// The score's reading as the passage and the tape take it, one notation a page, named without the
// notation's own header: a file that only passes the reading along need not parse it.
#include <vector>

namespace score_reader::notation {
struct PageNotation;
}  // namespace score_reader::notation

namespace client::notation_tools::passage {

using Pages = std::vector<score_reader::notation::PageNotation>;

}  // namespace client::notation_tools::passage
