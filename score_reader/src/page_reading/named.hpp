#pragma once
// How the state one system leaves is handed to the staves of the next when the number or the
// names of the staves change. A carried list holds one (optional staff name, value) pair per
// staff of the previous system, in system order.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace score_reader::page_reading {

template <class T>
using CarriedList = std::vector<std::pair<std::optional<std::string>, T>>;

// The entry for the staff at `place` among `names` (the new system's staff names): by position
// when both systems have as many staves, else the k-th carried entry of the staff's name for the
// k-th staff of that name when the counts of the name agree, else nothing.
template <class T>
const T* named(const CarriedList<T>& carried, const std::vector<std::optional<std::string>>& names, std::size_t place) {
  if (carried.size() == names.size()) return place < carried.size() ? &carried[place].second : nullptr;
  if (place >= names.size() || !names[place]) return nullptr;
  const std::string& n = *names[place];
  std::vector<const T*> same;
  for (const auto& [name, value] : carried)
    if (name && *name == n) same.push_back(&value);
  std::size_t count = 0, k = 0;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] && *names[i] == n) {
      if (i < place) ++k;
      ++count;
    }
  if (same.size() != count) return nullptr;
  return same[k];
}

// The carried texts follow a looser rule: when the counts differ, the first entry of the staff's
// name is taken whatever the counts.
template <class T>
const T* named_text(const CarriedList<T>& carried, const std::vector<std::optional<std::string>>& names,
                    std::size_t place) {
  if (carried.size() == names.size()) return place < carried.size() ? &carried[place].second : nullptr;
  if (place >= names.size() || !names[place]) return nullptr;
  for (const auto& [name, value] : carried)
    if (name && *name == *names[place]) return &value;
  return nullptr;
}

}  // namespace score_reader::page_reading
