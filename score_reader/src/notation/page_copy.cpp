// The copies and the comparison of a page's reading, compiled apart from its other special members
// (page.cpp): each walks every list of the page.
#include "score_reader/src/notation/page.hpp"

namespace score_reader::notation {

PageNotation::PageNotation(const PageNotation&) = default;
PageNotation& PageNotation::operator=(const PageNotation&) = default;
bool operator==(const PageNotation&, const PageNotation&) = default;

}  // namespace score_reader::notation
