#include "shared/src/notation_palette/recent.hpp"

#include <algorithm>

#include "base/src/ascii.hpp"

namespace shared::notation_palette {

using base::equal_ignoring_ascii_case;

std::vector<NotationSymbol> recent_from_string(std::string_view text) {
  std::vector<NotationSymbol> out;
  const auto names = base::enum_names<NotationSymbol>();
  std::size_t start = 0;
  while (start <= text.size() && out.size() < kRecentLimit) {
    std::size_t comma = text.find(',', start);
    std::string_view piece =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (equal_ignoring_ascii_case(piece, names[i])) {
        auto s = static_cast<NotationSymbol>(i);
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
        break;
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

void recent_push(std::vector<NotationSymbol>& list, NotationSymbol symbol) {
  list.erase(std::remove(list.begin(), list.end(), symbol), list.end());
  list.insert(list.begin(), symbol);
  if (list.size() > kRecentLimit) list.resize(kRecentLimit);
}

std::string recent_to_string(const std::vector<NotationSymbol>& list) {
  std::string out;
  const auto names = base::enum_names<NotationSymbol>();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += names[static_cast<std::size_t>(list[i])];
  }
  return out;
}

}  // namespace shared::notation_palette
