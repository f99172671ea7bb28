/*
 * Deals one state's records out into a vector of states indexed by page, one field at a time; the
 * source is only read, so kept records are copies.
 */
#include "client/src/sidecar/sidecar_pages.hpp"

// Copying each table's records into the state of the page they lie on.
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "client/src/sidecar/doc_bridge_maps.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::sidecar {

namespace {

template <class Field>
void split_field(const SidecarState& all, std::vector<SidecarState>& pages, Field SidecarState::*member) {
  if constexpr (bridge_maps::is_by_id<Field>::value) {
    // The record type must be complete here: for one merely declared, this test is false and its
    // table is silently skipped.
    if constexpr (requires(const typename Field::mapped_type& r) { r.page_index; }) {
      for (const auto& [id, r] : all.*member) {
        // With 3 pages, page_index 2 is kept and 3 dropped.
        if (r.page_index >= pages.size()) continue;
        auto& into = pages[r.page_index].*member;
        // Ids arrive in ascending order, so the end is always the right hint and no search is
        // needed.
        into.emplace_hint(into.end(), id, r);
      }
    }
  }
}

template <std::size_t... I>
void split_fields(const SidecarState& all, std::vector<SidecarState>& pages, std::index_sequence<I...>) {
  const auto members = SidecarState::tessaline_members();
  (split_field(all, pages, std::get<I>(members)), ...);
}

}  // namespace

std::vector<SidecarState> marks_by_page(const SidecarState& all, int count) {
  // Needs a count of zero or more, since the cast turns a negative into a huge size.
  std::vector<SidecarState> pages(static_cast<std::size_t>(count));
  split_fields(all, pages, std::make_index_sequence<bridge_maps::kFieldCount>{});
  return pages;
}

}  // namespace client::sidecar
