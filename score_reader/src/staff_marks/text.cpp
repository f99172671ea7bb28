/*
 * Splits UTF-8 text into code points that keep their byte extents, so that tests see whole
 * characters while slices are still cut from the original bytes. Functions that take a string
 * apart, such as chars, lower and words, start from decode.
 */
#include "score_reader/src/staff_marks/text.hpp"

#include <utf8proc.h>

#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"

namespace score_reader::marks_text {

std::vector<Char> decode(std::string_view s) {
  std::vector<Char> out;
  std::size_t i = 0;
  while (i < s.size()) {
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    if (n <= 0) {
      // Stepping a single byte guarantees progress and lets decoding resume at the next valid
      // character: bytes 41 FF 42 give characters at offsets 0, 1 and 2.
      out.push_back({0xFFFD, i, 1});
      ++i;
      continue;
    }
    out.push_back({static_cast<char32_t>(cp), i, static_cast<std::size_t>(n)});
    i += static_cast<std::size_t>(n);
  }
  return out;
}

std::u32string chars(std::string_view s) {
  std::u32string out;
  for (const auto& c : decode(s)) out.push_back(c.c);
  return out;
}

std::string encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) base::append_utf8(out, c);
  return out;
}

bool is_space(char32_t c) { return base::is_unicode_space(c); }

bool is_alpha(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c < 0xAA || c > 0x10FFFF) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    // Letter numbers count too, so the Roman numeral U+2160 passes.
    case UTF8PROC_CATEGORY_NL: return true;
    default: return false;
  }
}

char32_t lower(char32_t c) {
  if (c > 0x10FFFF) return c;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

// Byte offsets in the result need not match the input: the three-byte Kelvin sign U+212A becomes a
// one-byte k.
std::string lower(std::string_view s) {
  std::string out;
  for (const auto& c : decode(s)) base::append_utf8(out, lower(c.c));
  return out;
}

std::vector<Word> words(std::string_view s) {
  std::vector<Word> out;
  auto cs = decode(s);
  std::size_t k = 0;
  while (k < cs.size()) {
    if (is_space(cs[k].c)) {
      ++k;
      continue;
    }
    std::size_t j = k;
    while (j < cs.size() && !is_space(cs[j].c)) ++j;
    Word w;
    w.at = cs[k].at;
    w.char_at = k;
    w.chars = j - k;
    // Copied from the input, so invalid bytes survive here. In "é a" the second word has byte
    // offset 3 but character offset 2.
    w.text = std::string(s.substr(cs[k].at, cs[j - 1].at + cs[j - 1].len - cs[k].at));
    out.push_back(std::move(w));
    k = j;
  }
  return out;
}

std::string trim(std::string_view s) { return std::string(base::trim_unicode_space(s)); }

}  // namespace score_reader::marks_text
