#pragma once
// Characters of the words printed around the staff: UTF-8 decoded into code points with their
// byte offsets, and the Unicode letter, white-space and lower-case tests the readers share.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace score_reader::marks_text {

struct Char {
  char32_t c = 0;
  std::size_t at = 0;   // byte offset of the character
  std::size_t len = 0;  // its byte length
};

// Invalid bytes decode as U+FFFD, one per byte.
std::vector<Char> decode(std::string_view s);
std::u32string chars(std::string_view s);
std::string encode(const std::u32string& s);

bool is_space(char32_t c);
// ASCII letters, and from U+00AA upwards every Unicode letter.
bool is_alpha(char32_t c);
char32_t lower(char32_t c);
std::string lower(std::string_view s);

// Maximal runs of characters that are not white space, with their byte extents.
struct Word {
  std::string text;
  std::size_t at = 0;       // byte offset
  std::size_t char_at = 0;  // character offset
  std::size_t chars = 0;    // character count
};
std::vector<Word> words(std::string_view s);

std::string trim(std::string_view s);

}  // namespace score_reader::marks_text
