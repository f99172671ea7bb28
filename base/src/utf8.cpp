/*
 * Checks, repairs and writes UTF-8. One routine, `sequence_at`, judges the sequence at a byte, and
 * the validity test, the lossy decoder and `printable_text` all walk text by the widths it
 * returns. Invalid bytes end the test at once, while the decoder puts in a replacement and skips
 * the bytes reported as consumed.
 */
#include "base/src/utf8.hpp"

#include <cstddef>

namespace base {
namespace {

// Length of the valid sequence starting at s[i], or 0 when it is invalid; `consumed` is then the
// length of the maximal subpart to replace (at least 1).
std::size_t sequence_at(const std::uint8_t* s, std::size_t n, std::size_t i, std::size_t& consumed) {
  const std::uint8_t b = s[i];
  consumed = 1;
  if (b < 0x80) return 1;
  std::size_t width;
  std::uint8_t lo = 0x80, hi = 0xbf;  // range allowed for the second byte
  if (b >= 0xc2 && b <= 0xdf) {
    width = 2;
  } else if (b >= 0xe0 && b <= 0xef) {
    width = 3;
    if (b == 0xe0)
      lo = 0xa0;  // no overlong forms
    else if (b == 0xed)
      hi = 0x9f;  // no surrogates
  } else if (b >= 0xf0 && b <= 0xf4) {
    width = 4;
    if (b == 0xf0)
      lo = 0x90;  // no overlong forms
    else if (b == 0xf4)
      hi = 0x8f;  // nothing above U+10FFFF
  } else {
    return 0;  // continuation byte, C0, C1 or F5..FF: one replacement for this byte
  }
  for (std::size_t k = 1; k < width; ++k) {
    if (i + k >= n) return 0;
    const std::uint8_t c = s[i + k];
    const std::uint8_t klo = k == 1 ? lo : 0x80, khi = k == 1 ? hi : 0xbf;
    if (c < klo || c > khi) return 0;
    // Counts the bytes that fitted so far: E2 82 41 stops at 41 with 2 consumed, so both bytes
    // share one replacement and the 41 is read anew. In E0 80 the second byte is below A0, so only
    // 1 is consumed.
    consumed = k + 1;
  }
  return width;
}

bool valid(const std::uint8_t* s, std::size_t n) {
  for (std::size_t i = 0; i < n;) {
    std::size_t consumed;
    const std::size_t w = sequence_at(s, n, i, consumed);
    if (w == 0) return false;
    i += w;
  }
  return true;
}

std::string lossy(const std::uint8_t* s, std::size_t n) {
  std::string out;
  // A first guess only: a stray byte grows to three when replaced.
  out.reserve(n);
  for (std::size_t i = 0; i < n;) {
    std::size_t consumed;
    const std::size_t w = sequence_at(s, n, i, consumed);
    if (w == 0) {
      out += "\xEF\xBF\xBD";
      i += consumed;
    } else {
      out.append(reinterpret_cast<const char*>(s + i), w);
      i += w;
    }
  }
  return out;
}

const std::uint8_t* bytes_of(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

}  // namespace

std::size_t utf8_sequence_at(std::string_view text, std::size_t i) {
  std::size_t consumed;
  // The range test keeps `sequence_at` from reading its first byte past the end.
  return i < text.size() ? sequence_at(bytes_of(text), text.size(), i, consumed) : 0;
}

bool utf8_valid(std::string_view bytes) { return valid(bytes_of(bytes), bytes.size()); }
bool utf8_valid(std::span<const std::uint8_t> bytes) { return valid(bytes.data(), bytes.size()); }

std::string utf8_lossy(std::string_view bytes) {
  if (utf8_valid(bytes)) return std::string(bytes);
  return lossy(bytes_of(bytes), bytes.size());
}

std::string utf8_lossy(std::span<const std::uint8_t> bytes) { return lossy(bytes.data(), bytes.size()); }

void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf8_of(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

std::string printable_text(std::string_view bytes) {
  // Decoding first makes every step below land on a valid sequence, so `w` is at least 1 and the
  // loop moves on.
  const std::string text = utf8_lossy(bytes);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto* s = bytes_of(text) + i;
    const std::size_t w = utf8_sequence_at(text, i);  // always valid here
    char32_t c = s[0];
    // The lead byte gives its low bits and each later byte six: E2 82 AC is 0x2000 | 0x80 | 0x2C =
    // 0x20AC.
    if (w == 2) c = (c & 0x1F) << 6 | (s[1] & 0x3F);
    if (w == 3) c = (c & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F);
    if (w == 4) c = (c & 0x07) << 18 | (s[1] & 0x3F) << 12 | (s[2] & 0x3F) << 6 | (s[3] & 0x3F);
    const bool bidi = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                      (c >= 0x2066 && c <= 0x2069);
    // Tested before the control characters are dropped, since these three are below 0x20 and would
    // vanish, joining the words around them.
    if (c == '\t' || c == '\n' || c == '\r')
      out += ' ';
    else if (!(c < 0x20 || (c >= 0x7F && c <= 0x9F) || bidi))
      out.append(text, i, w);
    i += w;
  }
  return out;
}

}  // namespace base
