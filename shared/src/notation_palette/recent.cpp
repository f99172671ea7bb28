/*
 * Converts the recent list to and from its stored text and keeps it in order of use; as symbol
 * names hold no commas, a list within the limit and without repeats reads back unchanged.
 */
#include "shared/src/notation_palette/recent.hpp"

#include <algorithm>

#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace shared::notation_palette {

std::vector<NotationSymbol> recent_from_string(std::string_view text) {
  std::vector<NotationSymbol> out;
  std::size_t start = 0;
  // `<=` admits the empty piece after a trailing comma, which matches no name.
  while (start <= text.size() && out.size() < kRecentLimit) {
    const std::size_t comma = text.find(',', start);
    const std::string_view piece =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Each piece as it stands: a space beside a comma makes the name one that matches nothing.
    if (const auto s = notation_stamp::from_name(piece); s && std::find(out.begin(), out.end(), *s) == out.end())
      out.push_back(*s);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

void recent_push(std::vector<NotationSymbol>& list, NotationSymbol symbol) {
  // Erasing first keeps the new front entry from going with the old copies: pushing Flat onto
  // Sharp, Flat gives Flat, Sharp.
  list.erase(std::remove(list.begin(), list.end(), symbol), list.end());
  list.insert(list.begin(), symbol);
  if (list.size() > kRecentLimit) list.resize(kRecentLimit);
}

std::string recent_to_string(const std::vector<NotationSymbol>& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += notation_stamp::name(list[i]);
  }
  return out;
}

}  // namespace shared::notation_palette
