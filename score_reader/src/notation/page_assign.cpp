// The copy assignment of a page's reading (page_copy.cpp tells why it has a file of its own).
#include "score_reader/src/notation/page.hpp"

namespace score_reader::notation {

PageNotation& PageNotation::operator=(const PageNotation&) = default;

}  // namespace score_reader::notation
