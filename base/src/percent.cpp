/*
 * Decoding and encoding each make one pass over the bytes, copying those that may stand and
 * converting the rest. Both encoders share one loop and differ only in the test that says which
 * bytes to keep.
 */
#include "base/src/percent.hpp"

#include "base/src/utf8.hpp"

namespace base {
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

std::string decode(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // At least two characters must follow, so a "%4" that ends the text is copied as it is. "%41"
    // gives 4 * 16 + 1 = 65, the letter A.
    if (c == '%' && s.size() - i >= 3) {
      const int hi = hex_digit_value(s[i + 1]), lo = hex_digit_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // Passes the two digits; the loop's own step passes the "%".
        i += 2;
        continue;
      }
    }
    out += (plus_is_space && c == '+') ? ' ' : c;
  }
  return out;
}

constexpr char kHex[] = "0123456789ABCDEF";

template <class Keep>
std::string encode(std::string_view s, Keep keep) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    // Unsigned, so that the shift below gives 0 to 15 for bytes from 0x80 up too.
    const auto b = static_cast<unsigned char>(ch);
    if (keep(b)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xf];
    }
  }
  return out;
}

bool is_alnum(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'); }

}  // namespace

// UTF-8 is checked only after all escapes are decoded, since one character can span several, as in
// "%C3%A9".
std::string percent_decode(std::string_view text) { return utf8_lossy(decode(text, false)); }

std::string percent_encode_unreserved(std::string_view text) {
  return encode(text, [](unsigned char b) { return is_alnum(b) || b == '-' || b == '.' || b == '_' || b == '~'; });
}

std::string percent_encode_path_segment(std::string_view text) {
  return encode(text, [](unsigned char b) {
    if (b <= 0x20 || b >= 0x7f) return false;  // C0 controls, space, DEL and non-ASCII
    switch (b) {
      case '"':
      case '#':
      case '<':
      case '>':
      case '?':
      case '`':
      case '{':
      case '}':
      case '/':
      case '%':
      case '\\': return false;
      default: return true;
    }
  });
}

}  // namespace base
