#pragma once
// The tool rail's groups ordered by the instruments the user plays: the groups that hold the
// lead tools of the user's instruments first, in the order of those tools, the others after
// them in the order they came.
#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "client/src/tools/tool_type.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"

namespace client::tools::instrument {

// The lead tools of the profile's instruments, in the instruments' declared order.
std::vector<tools::ToolType> profile_tools(const shared::instrument_profile::InstrumentProfile& profile);

template <class Group>
std::vector<Group> order_by_profile(std::vector<Group> groups,
                                    const shared::instrument_profile::InstrumentProfile& profile,
                                    const std::function<std::vector<tools::ToolType>(const Group&)>& tools_of) {
  const auto lead = profile_tools(profile);
  std::vector<std::pair<size_t, Group>> keyed;
  keyed.reserve(groups.size());
  for (auto& g : groups) {
    const auto own = tools_of(g);
    size_t key = std::numeric_limits<size_t>::max();
    for (size_t i = 0; i < lead.size(); ++i) {
      if (std::find(own.begin(), own.end(), lead[i]) != own.end()) {
        key = i;
        break;
      }
    }
    keyed.emplace_back(key, std::move(g));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Group> out;
  out.reserve(keyed.size());
  for (auto& [key, g] : keyed) out.push_back(std::move(g));
  return out;
}

}  // namespace client::tools::instrument
