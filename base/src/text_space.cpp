/*
 * Tells white space in UTF-8 text and trims it from both ends. `trim_unicode_space` steps forward
 * with `space_at` and back with `space_before`, and the blank and name tests work on what it
 * leaves. The result is a view into the caller's text, so it lives no longer than that.
 */
#include "base/src/text_space.hpp"

#include "base/src/ascii.hpp"

#include <cstdint>

namespace base {

bool is_unicode_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {

// Length of the white-space character starting at i, or 0 when there is none.
size_t space_at(std::string_view t, size_t i) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(t[k]); };
  uint8_t c = b(i);
  if (c < 0x80) return is_unicode_space(c) ? 1 : 0;
  if (c == 0xC2 && i + 1 < t.size()) return (b(i + 1) == 0x85 || b(i + 1) == 0xA0) ? 2 : 0;
  if ((c == 0xE1 || c == 0xE2 || c == 0xE3) && i + 2 < t.size()) {
    uint8_t c1 = b(i + 1), c2 = b(i + 2);
    if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) return 0;
    // For E3 80 80 this gives 0x3000, the ideographic space.
    char32_t cp = (char32_t(c & 0x0F) << 12) | (char32_t(c1 & 0x3F) << 6) | char32_t(c2 & 0x3F);
    return is_unicode_space(cp) ? 3 : 0;
  }
  return 0;
}

// Length of the white-space character ending just before `end`, or 0.
size_t space_before(std::string_view t, size_t end) {
  // A length counts only if the character found fills it exactly, so a match ends right at `end`.
  // After E2 80 89 the lengths 1 and 2 start on continuation bytes and fail, and 3 succeeds.
  for (size_t len = 1; len <= 3 && len <= end; ++len)
    if (space_at(t, end - len) == len) return len;
  return 0;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e) {
    size_t n = space_at(text, b);
    if (n == 0) break;
    b += n;
  }
  while (e > b) {
    size_t n = space_before(text, e);
    if (n == 0) break;
    e -= n;
  }
  return text.substr(b, e - b);
}

bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

bool same_participant_name(std::string_view a, std::string_view b) {
  return equal_ignoring_ascii_case(trim_unicode_space(a), trim_unicode_space(b));
}

}  // namespace base
