/*
 * Prints an item kind as debug text, and collects the positions in a list whose symbol is a note
 * head.
 */
#include "score_reader/src/notation/measure.hpp"
#include "score_reader/src/notation/records.hpp"

#include <fmt/format.h>

namespace score_reader::notation {

std::string debug_text(const ItemKind& k) {
  if (const auto* c = std::get_if<ChordItem>(&k)) {
    std::string out = "Chord([";
    for (std::size_t i = 0; i < c->heads.size(); ++i) {
      if (i) out += ", ";
      out += fmt::format("{}", c->heads[i]);
    }
    return out + "])";
  }
  // std::get cannot throw here, since the variant's other alternative has already returned above;
  // the doubled braces print as single ones.
  return fmt::format("Rest {{ whole: {} }}", std::get<RestItem>(k).whole ? "true" : "false");
}

std::vector<std::size_t> heads(std::span<const G> groups) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i].symbol.is_note_head()) out.push_back(i);
  return out;
}

}  // namespace score_reader::notation
