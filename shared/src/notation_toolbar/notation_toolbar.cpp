/*
 * Edits the toolbar's list of marks and converts it to and from stored text. `decode` fills the
 * list through `add`, so loaded text meets the same limit and no-repeat rule as a mark added by
 * hand.
 */
#include "shared/src/notation_toolbar/notation_toolbar.hpp"

#include <algorithm>

#include "base/src/text_space.hpp"

namespace shared::notation_toolbar {

namespace ns = shared::notation_stamp;

std::vector<NotationSymbol> NotationToolbarItems::default_items() {
  return {NotationSymbol::Staccato, NotationSymbol::Natural, NotationSymbol::Sharp, NotationSymbol::Flat};
}

bool NotationToolbarItems::add(NotationSymbol s) {
  if (contains(s) || items.size() >= kMaxNotationItems) return false;
  items.push_back(s);
  return true;
}

bool NotationToolbarItems::remove(NotationSymbol s) {
  const std::size_t before = items.size();
  items.erase(std::remove(items.begin(), items.end(), s), items.end());
  return items.size() < before;
}

bool NotationToolbarItems::contains(NotationSymbol s) const {
  return std::find(items.begin(), items.end(), s) != items.end();
}

// `to` is the final position: moving 0 to 2 in Staccato, Natural, Sharp, Flat gives Natural,
// Sharp, Staccato, Flat. After the erase, the largest `to` equals the new size, which is still a
// valid place to insert.
bool NotationToolbarItems::move_item(std::size_t from, std::size_t to) {
  if (from == to || from >= items.size() || to >= items.size()) return false;
  const NotationSymbol s = items[from];
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), s);
  return true;
}

std::string NotationToolbarItems::encode() const {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += ns::name(items[i]);
  }
  return out;
}

NotationToolbarItems NotationToolbarItems::decode(std::optional<std::string_view> text) {
  NotationToolbarItems out;
  if (!text) return out;
  // A new value starts with the four default marks, which must go before the stored ones are
  // added.
  out.items.clear();
  std::string_view rest = *text;
  // The limit counts accepted marks, not pieces, so unknown names use up no places.
  while (out.items.size() < kMaxNotationItems) {
    const auto comma = rest.find(',');
    // A hand-edited settings file may carry any white space around a name, a no-break space included.
    const std::string_view part = base::trim_unicode_space(rest.substr(0, comma));
    if (auto s = ns::from_name(part)) out.add(*s);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace shared::notation_toolbar
