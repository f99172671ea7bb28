/*
 * Converts between UTF-8 and code points through utf8proc and answers character questions for the
 * bidi code. Decoding, counting and offsets all go through step, so their indices agree even on
 * malformed input.
 */
#include "client/src/bidi/utf.hpp"

#include <utf8proc.h>

#include <utility>

#include "base/src/text_space.hpp"
#include "shared/src/unicode/properties.hpp"

namespace client::bidi {

std::pair<char32_t, std::size_t> step(std::string_view s, std::size_t i) {
  utf8proc_int32_t c = 0;
  utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                                        static_cast<utf8proc_ssize_t>(s.size() - i), &c);
  // Reporting one byte consumed keeps the callers' loops moving: "a", a stray 0xFF and "b" decode
  // to three characters, the middle one U+FFFD.
  if (n <= 0) return {U'\uFFFD', 1};
  return {static_cast<char32_t>(c), static_cast<std::size_t>(n)};
}

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto [c, n] = step(s, i);
    out.push_back(c);
    i += n;
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
  // A value above U+10FFFF has no encoding and is written as the replacement character.
  if (n <= 0) n = utf8proc_encode_char(0xFFFD, buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) i += step(s, i).second;
  return n;
}

// An index past the end gives s.size(). In "aéb", index 2 gives 3, since é takes two bytes.
std::size_t byte_offset(std::string_view s, std::size_t char_index) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < s.size() && n < char_index; ++n) i += step(s, i).second;
  return i < s.size() ? i : s.size();
}

bool is_white_space(char32_t c) { return base::is_unicode_space(c); }

bool is_alphabetic(char32_t c) { return shared::unicode::is_alphabetic(c); }

bool is_numeric(char32_t c) { return shared::unicode::is_numeric(c); }

// The result starts with 0 and, unless the input is empty, ends with its length: e, U+0301, x
// gives {0, 2, 3}. The state carries context such as flag pairs from one step to the next, so
// pairs must be visited in order.
std::vector<std::size_t> grapheme_boundaries(std::u32string_view chars) {
  std::vector<std::size_t> out{0};
  utf8proc_int32_t state = 0;
  for (std::size_t i = 1; i < chars.size(); ++i) {
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(chars[i - 1]),
                                         static_cast<utf8proc_int32_t>(chars[i]), &state))
      out.push_back(i);
  }
  if (!chars.empty()) out.push_back(chars.size());
  return out;
}

// Returns a string because full case mapping can lengthen a character, as Unicode does with ß and
// SS.
std::u32string to_upper_full(char32_t c) {
  std::string one;
  append_utf8(one, c);
  return to_u32(shared::unicode::upper(one));
}

}  // namespace client::bidi
