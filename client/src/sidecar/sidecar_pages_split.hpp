#pragma once
// Copying the records of a range of the state's fields into the page's state, for the two files
// that split the state page by page (sidecar_pages.cpp and sidecar_pages_last.cpp), each taking
// half of the tables so that neither copies the records of them all.
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "client/src/sidecar/doc_bridge_maps.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::sidecar::pages_split {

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

// The fields [From, From + sizeof...(I)).
template <std::size_t From, std::size_t... I>
void split_fields(const SidecarState& all, std::vector<SidecarState>& pages, std::index_sequence<I...>) {
  const auto members = SidecarState::tessaline_members();
  (split_field(all, pages, std::get<From + I>(members)), ...);
}

inline constexpr std::size_t kHalf = bridge_maps::kFieldCount / 2;
void split_last_fields(const SidecarState& all, std::vector<SidecarState>& pages);

}  // namespace client::sidecar::pages_split
