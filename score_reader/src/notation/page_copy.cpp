// The copy of a page's reading, compiled apart from its other special members (page.cpp), its
// copy assignment (page_assign.cpp) and its comparison (page_compare.cpp): each walks every list
// of the page.
#include "score_reader/src/notation/page.hpp"

namespace score_reader::notation {

PageNotation::PageNotation(const PageNotation&) = default;

}  // namespace score_reader::notation
