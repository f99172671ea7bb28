#pragma once
// The notation toolbar's marks as a value: at most nine, none twice, stored as their names joined
// by commas.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace shared::notation_toolbar {

using notation_stamp::NotationSymbol;

inline constexpr std::size_t kMaxNotationItems = 9;

struct NotationToolbarItems {
  std::vector<NotationSymbol> items = default_items();

  // Staccato, Natural, Sharp, Flat.
  static std::vector<NotationSymbol> default_items();
  // Refused at nine marks or for a mark already there.
  bool add(NotationSymbol s);
  // True when the list got shorter.
  bool remove(NotationSymbol s);
  bool contains(NotationSymbol s) const;
  // Takes the mark out at `from` and puts it at `to`, counted without it; refused when the two are
  // equal or either is past the end.
  bool move_item(std::size_t from, std::size_t to);
  std::string encode() const;
  // Names split at commas, trimmed, matched without ASCII case; unknown names and repeats skipped;
  // at most nine. An absent key gives the default; a text naming nothing gives an empty bar.
  static NotationToolbarItems decode(std::optional<std::string_view> text);
};

}  // namespace shared::notation_toolbar
