#pragma once
// Typed chord symbols: the text a user types becomes a chord in normal form, or the first problem
// found in it.
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "shared/src/chord_symbol/mod.hpp"

namespace shared::chord_symbol::parse {

// The pitch a text begins with (an upper-case letter A to G and at most one sign: "#" or "♯",
// "b" or "♭", "♮") and the text after it; none when the text does not begin with a pitch.
std::optional<std::pair<Pitch, std::string_view>> pitch_prefix(std::string_view text);

// The chord in normal form, or why the text is not one.
std::variant<Chord, ChordError> parse(std::string_view text);

// The sentence the options row shows for an error; empty for `Empty`.
std::string chord_error_text(const ChordError& error);

}  // namespace shared::chord_symbol::parse
