#include "client/src/frame/registry.hpp"

#include <algorithm>
#include <utility>

namespace client::frame {

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += '"';
    out += name;
    out += '"';
  }
  return out;
}

}  // namespace

std::string Schedule::faults() const {
  std::string out;
  auto add = [&out](const char* what, const std::vector<std::string>& names) {
    if (names.empty()) return;
    if (!out.empty()) out += "; ";
    out += what;
    out += joined(names);
  };
  add("listed but never filled: ", unfilled);
  add("filled but never listed: ", unlisted);
  add("filled more than once: ", filled_twice);
  return out;
}

void Registry::fill(std::string_view name, Step step) {
  for (Slot& slot : slots_)
    if (slot.name == name) {
      ++slot.fillings;
      return;
    }
  slots_.push_back({std::string(name), std::move(step), 1});
}

std::size_t Registry::fillings(std::string_view name) const {
  for (const Slot& slot : slots_)
    if (slot.name == name) return slot.fillings;
  return 0;
}

std::vector<std::string> Registry::filled() const {
  std::vector<std::string> out;
  out.reserve(slots_.size());
  for (const Slot& slot : slots_) out.push_back(slot.name);
  return out;
}

Schedule Registry::schedule(std::span<const std::string_view> order) const {
  Schedule out;
  std::vector<bool> listed(slots_.size(), false);
  for (std::string_view name : order) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.name == name; });
    if (it == slots_.end()) {
      out.unfilled.emplace_back(name);
      continue;
    }
    const auto index = static_cast<std::size_t>(it - slots_.begin());
    if (listed[index]) continue;  // a name listed twice runs once, where it is first listed
    listed[index] = true;
    out.names.emplace_back(name);
    out.steps.push_back(it->step);
  }
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!listed[i]) out.unlisted.push_back(slots_[i].name);
    if (slots_[i].fillings > 1) out.filled_twice.push_back(slots_[i].name);
  }
  return out;
}

}  // namespace client::frame
