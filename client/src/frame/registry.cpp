#include "client/src/frame/registry.hpp"

#include <algorithm>
#include <string>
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
  if (!handled_twice.empty()) {
    std::vector<std::string> numbers;
    for (commands::Command c : handled_twice) numbers.push_back(std::to_string(static_cast<int>(c)));
    add("commands handled more than once: ", numbers);
  }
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
  for (const Handled& h : handlers_)
    if (h.handlers > 1) out.handled_twice.push_back(h.command);
  return out;
}

void Registry::handle(commands::Command command, Handler handler) {
  for (Handled& h : handlers_)
    if (h.command == command) {
      ++h.handlers;
      return;
    }
  handlers_.push_back({command, std::move(handler), {}, 1});
}

const Handler* Registry::handler(commands::Command command) const {
  for (const Handled& h : handlers_)
    if (h.command == command) return h.handler ? &h.handler : nullptr;
  return nullptr;
}

void Registry::handle_at_once(commands::Command command, AtOnce handler) {
  for (Handled& h : handlers_)
    if (h.command == command) {
      ++h.handlers;
      return;
    }
  handlers_.push_back({command, {}, std::move(handler), 1});
}

const AtOnce* Registry::at_once(commands::Command command) const {
  for (const Handled& h : handlers_)
    if (h.command == command) return h.at_once ? &h.at_once : nullptr;
  return nullptr;
}

}  // namespace client::frame
