// One system of a score map read into the part view's plan of bands (see part_view_read.cpp).
#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "client/src/canvas/overlays/part_view_read.hpp"

namespace client::canvas::overlays::part_view {

// Appends to the plan without sorting, so the caller must pass systems in page order. A system
// that is not an object, has no usable width or holds no chosen band adds nothing.
void add_system_bands(Plan& plan, const nlohmann::json& sys, std::uint16_t page,
                      const std::vector<std::uint16_t>& parts) {
  using nlohmann::json;
  const auto number = [](const json& o, const char* key) {
    const auto it = o.is_object() ? o.find(key) : o.end();
    return it != o.end() && it->is_number() ? it->get<float>() : std::numeric_limits<float>::quiet_NaN();
  };
  // The id is compared at its full 64-bit width, so an id of 65537 does not match part 1 as it
  // would after narrowing.
  const auto chosen = [&](const json& band) {
    const auto it = band.is_object() ? band.find("instrument_id") : band.end();
    if (it == band.end() || !it->is_number_unsigned()) return false;
    const auto id = it->get<std::uint64_t>();
    return std::any_of(parts.begin(), parts.end(), [&](std::uint16_t p) { return p == id; });
  };
  if (!sys.is_object()) return;
  const json& bounds = sys.contains("bounds") ? sys["bounds"] : json();
  const float left = number(bounds, "left"), right = number(bounds, "right");
  if (!(right - left > 0)) return;
  struct Run {
    float top, bottom;
  };
  std::vector<Run> runs;
  // Tracks whether the band just before was chosen; an unchosen one between two chosen ones splits
  // them. For parts {1, 3}, bands 1, 2, 3 give two runs, while 1, 3, 2 give a single one.
  bool previous = false;
  if (sys.contains("bands") && sys["bands"].is_array())
    for (const json& band : sys["bands"]) {
      const bool on = chosen(band);
      // The run keeps its first band's top and takes each later band's bottom, so the order of the
      // array decides its extent.
      if (on && previous)
        runs.back().bottom = number(band, "bottom");
      else if (on)
        runs.push_back({number(band, "top"), number(band, "bottom")});
      previous = on;
    }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Band b;
    b.page = page;
    b.crop = NormRect{left, runs[i].top, right, runs[i].bottom};
    const bool marked = sys.contains("markings") && sys["markings"].is_array() && !sys["markings"].empty();
    // Only the first run of a system with markings can carry the header, so a system split into
    // several runs shows it once.
    if (i == 0 && marked && sys.contains("header") && sys["header"].is_object()) {
      const float header_top = number(sys["header"], "top"), header_bottom = number(sys["header"], "bottom");
      // The smaller of the header's bottom and the run's top, a NaN losing.
      const float hb = std::isnan(header_bottom) ? runs[0].top
                       : std::isnan(runs[0].top) ? header_bottom
                                                 : std::min(header_bottom, runs[0].top);
      // A header that starts at or below the run's top leaves no height, and the band then has no
      // lead.
      if (hb > header_top) b.lead = NormRect{left, header_top, right, hb};
    }
    plan.bands.push_back(b);
  }
}

}  // namespace client::canvas::overlays::part_view
