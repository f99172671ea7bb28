#pragma once
// The simple fonts' base encodings (Standard, WinAnsi, MacRoman) and glyph names as Unicode: our
// own tables, for decoding shown strings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "score_reader/src/pdf/fonts/encoding.hpp"

namespace score_reader::pdf::fonts {

enum class BaseEncoding : uint8_t { Standard, WinAnsi, MacRoman };

// The character a base encoding gives a code, or nothing where it gives none.
std::optional<char32_t> base_char(BaseEncoding e, uint8_t code);
// The base encoding of a name ("WinAnsiEncoding", ...), or nothing for others.
std::optional<BaseEncoding> base_named(std::string_view name);
// The character of a glyph name: the names of the base encodings, "uniXXXX" and "uXXXX[XX]".
std::optional<char32_t> glyph_char(std::string_view name);
// The glyph name a base encoding gives a code (for tests of the tables), or "".
std::string_view base_glyph_name(BaseEncoding e, uint8_t code);

// The character of one code under a font's encoding: its Differences name, else its base
// encoding, else nothing.
std::optional<char32_t> decode_code(const Encoding& encoding, uint8_t code);
// A shown string decoded with the encoding; a code it cannot decode becomes the character of
// the same number.
std::u32string decode(const Encoding& encoding, std::string_view bytes);

}  // namespace score_reader::pdf::fonts
