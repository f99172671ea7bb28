#include "client/src/sidecar/sidecar_pages.hpp"

// Copying each table's records into the page's state is compiled here once, beside the state,
// rather than in each file that draws the marks of one page.
#include <cstddef>
#include <tuple>
#include <vector>

#include "client/src/sidecar/doc_bridge_maps.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace client::sidecar {

namespace {

template <class Field>
void split_field(const SidecarState& all, std::vector<SidecarState>& pages, Field SidecarState::*member) {
  if constexpr (bridge_maps::is_by_id<Field>::value) {
    if constexpr (requires(const typename Field::mapped_type& r) { r.page_index; }) {
      for (const auto& [id, r] : all.*member) {
        if (r.page_index >= pages.size()) continue;
        auto& into = pages[r.page_index].*member;
        into.emplace_hint(into.end(), id, r);
      }
    }
  }
}

}  // namespace

std::vector<SidecarState> marks_by_page(const SidecarState& all, int count) {
  std::vector<SidecarState> pages(static_cast<std::size_t>(count));
  std::apply([&](auto... member) { (split_field(all, pages, member), ...); }, SidecarState::tessaline_members());
  return pages;
}

}  // namespace client::sidecar
