#pragma once
// The part view's reading of one system of a score map (part_view_bands.cpp), for the reader of
// the whole map (part_view_read.cpp); only those two files include it.
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "client/src/canvas/overlays/part_view.hpp"

namespace client::canvas::overlays::part_view {

// The bands of one system of page `page` that the chosen parts cover, each run of adjacent chosen
// bands one band, added to the plan in order.
void add_system_bands(Plan& plan, const nlohmann::json& sys, std::uint16_t page,
                      const std::vector<std::uint16_t>& parts);

}  // namespace client::canvas::overlays::part_view
