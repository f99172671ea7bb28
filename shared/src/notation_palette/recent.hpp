#pragma once
// The recently used notation symbols, newest first, at most eight, kept as one text.
#include <string>
#include <string_view>
#include <vector>

#include "shared/src/notation_stamp/notation_symbol.hpp"

namespace shared::notation_palette {

using notation_stamp::NotationSymbol;

inline constexpr std::size_t kRecentLimit = 8;

// Names split at ",", matched ignoring ASCII case; unknown names and repeats are skipped.
std::vector<NotationSymbol> recent_from_string(std::string_view text);
// Moves the symbol to the front of the list (every other copy of it goes), keeping at most eight.
void recent_push(std::vector<NotationSymbol>& list, NotationSymbol symbol);
// The names joined by "," with no spaces.
std::string recent_to_string(const std::vector<NotationSymbol>& list);

}  // namespace shared::notation_palette
