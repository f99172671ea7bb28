#include "client/src/sidecar/sidecar_pages.hpp"

// Copying each table's records into the page's state is compiled here once, beside the state,
// rather than in each file that draws the marks of one page: the first half of the tables here,
// the rest in sidecar_pages_last.cpp.
#include <cstddef>
#include <vector>

#include "client/src/sidecar/sidecar_pages_split.hpp"

namespace client::sidecar {

std::vector<SidecarState> marks_by_page(const SidecarState& all, int count) {
  std::vector<SidecarState> pages(static_cast<std::size_t>(count));
  pages_split::split_fields<0>(all, pages, std::make_index_sequence<pages_split::kHalf>{});
  pages_split::split_last_fields(all, pages);
  return pages;
}

}  // namespace client::sidecar
