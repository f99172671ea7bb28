// The second half of the state's tables split page by page (see sidecar_pages_split.hpp).
#include "client/src/sidecar/sidecar_pages_split.hpp"

namespace client::sidecar::pages_split {

void split_last_fields(const SidecarState& all, std::vector<SidecarState>& pages) {
  split_fields<kHalf>(all, pages, std::make_index_sequence<bridge_maps::kFieldCount - kHalf>{});
}

}  // namespace client::sidecar::pages_split
