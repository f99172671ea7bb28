/*
 * Answers questions about characters and maps case through ICU. The single-character functions
 * hand the code point straight on, while lower and upper share case_map, which goes from UTF-8 to
 * UTF-16, maps there and comes back. If an ICU step fails, case_map returns the repaired text with
 * its case unchanged, so callers see no error.
 */
#include "shared/src/unicode/properties.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

#include "base/src/utf8.hpp"

namespace shared::unicode {

namespace {

// Full case mapping can lengthen the text (İ lowers to i and a combining dot, ß uppers to SS).
template <typename Map>
std::string case_map(std::string_view text, Map map) {
  std::string valid = base::utf8_lossy(text);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n16 = 0;
  // This first call only measures: with no buffer ICU stores the needed length in n16 and reports
  // an overflow. The error is reset afterwards because ICU functions do nothing when handed a
  // failure code.
  u_strFromUTF8(nullptr, 0, &n16, valid.data(), int32_t(valid.size()), &err);
  std::vector<UChar> src(size_t(n16) + 1);
  err = U_ZERO_ERROR;
  u_strFromUTF8(src.data(), n16 + 1, &n16, valid.data(), int32_t(valid.size()), &err);
  if (U_FAILURE(err)) return valid;
  // Room for three units per source unit covers the longest full mappings, such as ΐ, which uppers
  // to three.
  std::vector<UChar> mapped(size_t(n16) * 3 + 1);
  err = U_ZERO_ERROR;
  int32_t nm = map(mapped.data(), int32_t(mapped.size()), src.data(), n16, "", &err);
  if (U_FAILURE(err)) return valid;
  // One UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair takes four for its two
  // units.
  std::string out(size_t(nm) * 3, '\0');
  int32_t n8 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), int32_t(out.size()), &n8, mapped.data(), nm, &err);
  if (U_FAILURE(err)) return valid;
  out.resize(size_t(n8));
  return out;
}

}  // namespace

std::string lower(std::string_view text) { return case_map(text, u_strToLower); }
std::string upper(std::string_view text) { return case_map(text, u_strToUpper); }

bool is_alphabetic(char32_t c) { return u_isUAlphabetic(UChar32(c)); }
bool is_lowercase(char32_t c) { return u_isULowercase(UChar32(c)); }
bool is_uppercase(char32_t c) { return u_isUUppercase(UChar32(c)); }
bool is_white_space(char32_t c) { return u_isUWhiteSpace(UChar32(c)); }
char32_t simple_lower(char32_t c) { return char32_t(u_tolower(UChar32(c))); }

bool is_numeric(char32_t c) {
  int8_t t = u_charType(UChar32(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

std::u32string code_points(std::string_view text) {
  std::u32string out;
  int32_t i = 0, n = int32_t(text.size());
  while (i < n) {
    UChar32 c;
    // U8_NEXT moves i forward itself and sets c negative for an ill-formed sequence.
    U8_NEXT(text.data(), i, n, c);
    out.push_back(c < 0 ? U'\uFFFD' : char32_t(c));
  }
  return out;
}

}  // namespace shared::unicode
