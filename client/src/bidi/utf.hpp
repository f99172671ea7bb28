#pragma once
// UTF-8 <-> code points, and the Unicode properties the text code asks about.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace client::bidi {

// One character from byte i (below the text's length): its code point and its length in bytes.
// An invalid byte is one U+FFFD of one byte, so decoding, counting and offsets agree on damaged
// text.
std::pair<char32_t, std::size_t> step(std::string_view s, std::size_t i);
// Decodes UTF-8; an invalid byte becomes U+FFFD. Counting and offsets step the same way.
std::u32string to_u32(std::string_view s);
std::string to_utf8(std::u32string_view s);
void append_utf8(std::string& out, char32_t c);
// Number of code points.
std::size_t char_count(std::string_view s);
// Byte offset of the character index (an index past the end gives the length).
std::size_t byte_offset(std::string_view s, std::size_t char_index);

bool is_white_space(char32_t c);  // the Unicode White_Space property
bool is_alphabetic(char32_t c);   // the Alphabetic property (letters, Nl, Other_Alphabetic)
bool is_numeric(char32_t c);      // Nd, Nl, No
// Where the extended grapheme clusters of the text begin and end, as character indices: 0, then
// the end of every cluster (a lone 0 for an empty text).
std::vector<std::size_t> grapheme_boundaries(std::u32string_view chars);
// Full upper-case mapping (one character may become several).
std::u32string to_upper_full(char32_t c);

}  // namespace client::bidi
