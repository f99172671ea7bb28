#include "shared/src/library/text_clean.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"

namespace shared::library {

namespace {

// Decodes valid UTF-8 (callers pass text that went through the lossy decoder).
std::u32string decode(std::string_view s) {
  std::u32string out;
  int32_t i = 0, n = int32_t(s.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(s.data(), i, n, c);
    out.push_back(c < 0 ? 0xFFFD : char32_t(c));
  }
  return out;
}

std::string file_name_of(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == "..") return {};
  return std::string(name);
}

bool is_trim_char(char32_t c) { return base::is_unicode_space(c) || c == U',' || c == U'-' || c == U'\u2013'; }

}  // namespace

std::string lower(std::string_view text) {
  std::string valid = base::utf8_lossy(text);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n16 = 0;
  u_strFromUTF8(nullptr, 0, &n16, valid.data(), int32_t(valid.size()), &err);
  std::vector<UChar> src(size_t(n16) + 1);
  err = U_ZERO_ERROR;
  u_strFromUTF8(src.data(), n16 + 1, &n16, valid.data(), int32_t(valid.size()), &err);
  if (U_FAILURE(err)) return valid;
  // Lower-casing can lengthen the text (İ becomes i and a combining dot).
  std::vector<UChar> low(size_t(n16) * 3 + 1);
  err = U_ZERO_ERROR;
  int32_t nl = u_strToLower(low.data(), int32_t(low.size()), src.data(), n16, "", &err);
  if (U_FAILURE(err)) return valid;
  std::string out(size_t(nl) * 3, '\0');
  int32_t n8 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), int32_t(out.size()), &n8, low.data(), nl, &err);
  if (U_FAILURE(err)) return valid;
  out.resize(size_t(n8));
  return out;
}

bool is_alphanumeric(char32_t c) {
  if (u_isUAlphabetic(UChar32(c))) return true;
  int8_t t = u_charType(UChar32(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool is_alphabetic(char32_t c) { return u_isUAlphabetic(UChar32(c)); }
bool is_lowercase(char32_t c) { return u_isULowercase(UChar32(c)); }
char32_t simple_lower(char32_t c) { return char32_t(u_tolower(UChar32(c))); }
std::u32string code_points(std::string_view text) { return decode(base::utf8_lossy(text)); }

std::string tidy(std::string_view text) {
  std::string valid = base::utf8_lossy(text);
  std::u32string s = decode(valid);
  // Words split at white space, joined by single spaces.
  std::u32string joined;
  bool pending_space = false;
  for (char32_t c : s) {
    if (base::is_unicode_space(c)) {
      pending_space = !joined.empty();
      continue;
    }
    if (pending_space) joined.push_back(U' ');
    pending_space = false;
    joined.push_back(c);
  }
  size_t b = 0, e = joined.size();
  while (b < e && is_trim_char(joined[b])) ++b;
  while (e > b && is_trim_char(joined[e - 1])) --e;
  std::string out;
  for (size_t i = b; i < e; ++i) base::append_utf8(out, joined[i]);
  return out;
}

std::string sanitized_stem(std::string_view path) {
  std::string name = file_name_of(path);
  size_t dot = name.rfind('.');
  // A leading dot is part of the name, as for a hidden file without extension.
  std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
  std::string valid = base::utf8_lossy(stem);
  for (char& c : valid)
    if (c == '_') c = ' ';
  return tidy(valid);
}

std::string slug(std::string_view text) {
  std::string_view t = base::trim_unicode_space(text);
  while (!t.empty() && t.front() == '#') t.remove_prefix(1);
  std::u32string s = decode(lower(t));
  std::string out;
  for (char32_t c : s) {
    if (is_alphanumeric(c)) {
      base::append_utf8(out, c);
    } else if (!out.empty() && out.back() != '-') {
      out.push_back('-');
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

}  // namespace shared::library
