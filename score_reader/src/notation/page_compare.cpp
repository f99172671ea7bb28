// The comparison of two readings of a page, list by list (page_copy.cpp tells why it has a file of
// its own).
#include "score_reader/src/notation/page.hpp"

namespace score_reader::notation {

bool operator==(const PageNotation&, const PageNotation&) = default;

}  // namespace score_reader::notation
