/*
 * Builds the canonical text of a Symbol: the kind's name, followed by whatever payload that kind
 * carries. The kind picks which accessors are read, since the same payload bytes mean different
 * things for different kinds.
 */
#include "score_reader/src/symbols/symbol.hpp"

#include <fmt/format.h>

namespace score_reader::symbols {

namespace {

// The enum's value is the index into its name list, so a byte beyond the last name gives "?"
// instead of reading out of bounds.
template <class E>
std::string_view name_of(E e) {
  auto names = base::enum_names<E>();
  auto i = static_cast<std::size_t>(e);
  return i < names.size() ? names[i] : std::string_view("?");
}

const char* boolean(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string Symbol::text() const {
  std::string_view kind = name_of(kind_);
  switch (kind_) {
    case SymbolKind::Head:
    case SymbolKind::SlashHead: return fmt::format("{}({})", kind, name_of(head_kind()));
    case SymbolKind::Rest: return fmt::format("{}({})", kind, name_of(value()));
    case SymbolKind::Flag: return fmt::format("Flag {{ up: {}, count: {} }}", boolean(flag_up()), flag_count());
    case SymbolKind::Accidental: return fmt::format("{}({})", kind, name_of(accidental_kind()));
    case SymbolKind::Clef: return fmt::format("{}({})", kind, name_of(clef_kind()));
    // fmt prints a uint8_t as a number, not a character: Symbol::digit(4) gives "Digit(4)".
    case SymbolKind::Digit:
    case SymbolKind::TupletDigit:
    case SymbolKind::StringNumber: return fmt::format("{}({})", kind, digit_value());
    // The direction has three states: ottava(2, true) ends in "down: Some(true)", the figure alone
    // in "down: None".
    case SymbolKind::Ottava: {
      auto d = down();
      return fmt::format("Ottava {{ octaves: {}, down: {} }}", octaves(),
                         d ? fmt::format("Some({})", boolean(*d)) : std::string("None"));
    }
    case SymbolKind::Ornament: return fmt::format("{}({})", kind, name_of(ornament_kind()));
    case SymbolKind::Note:
      return fmt::format("Note {{ head: {}, up: {}, flags: {} }}", name_of(head_kind()), boolean(note_up()),
                         note_flags());
    case SymbolKind::XHead: {
      DrumHead d = drum_head();
      return fmt::format("XHead(DrumHead {{ shape: {}, fill: {} }})", name_of(d.shape), name_of(d.fill));
    }
    default: return std::string(kind);
  }
}

}  // namespace score_reader::symbols
