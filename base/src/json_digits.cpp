// Float digits for the JSON writer: the shortest decimal text that reads back to the same value.
#include "base/src/json_digits.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "base/src/json.hpp"

namespace base::json {

namespace {

// Lays out the shortest digits in the written form: the value is
// digits * 10^k, with kk = len(digits) + k (so 10^(kk-1) <= |v| < 10^kk). `max_fixed` is 13 for
// f32 and 16 for f64, `min_fixed` -6 and -5. Writes at most 32 characters to `out`.
std::size_t layout(char* out, bool negative, const char* digits, int length, int k, int max_fixed, int min_fixed,
                   bool exponent_plus) {
  char* p = out;
  const int kk = length + k;
  if (negative) *p++ = '-';
  auto put = [&](const char* s, int n) {
    std::memcpy(p, s, static_cast<std::size_t>(n));
    p += n;
  };
  if (0 <= k && kk <= max_fixed) {
    put(digits, length);
    for (int i = length; i < kk; ++i) *p++ = '0';
    *p++ = '.';
    *p++ = '0';
  } else if (0 < kk && kk <= max_fixed) {
    put(digits, kk);
    *p++ = '.';
    put(digits + kk, length - kk);
  } else if (min_fixed < kk && kk <= 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -kk; ++i) *p++ = '0';
    put(digits, length);
  } else {
    *p++ = digits[0];
    if (length > 1) {
      *p++ = '.';
      put(digits + 1, length - 1);
    }
    *p++ = 'e';
    if (exponent_plus && kk - 1 >= 0) *p++ = '+';
    p = std::to_chars(p, out + 40, kk - 1).ptr;
  }
  return static_cast<std::size_t>(p - out);
}

// Formats a finite v into out (at least 40 bytes); returns the length.
template <class F>
std::size_t format_finite(char* out, F v, int max_fixed, int min_fixed, bool exponent_plus = false) {
  const bool negative = std::signbit(v);
  if (v == 0) {
    std::memcpy(out, "-0.0", 4);
    return negative ? 4 : (std::memcpy(out, "0.0", 3), 3);
  }
  char buf[48];
  // Shortest round-trip digits in scientific form: "d.ddde+XX" or "de-XX".
  const char* end = std::to_chars(buf, buf + sizeof(buf), negative ? -v : v, std::chars_format::scientific).ptr;
  char digits[24];
  int length = 0;
  const char* q = buf;
  for (; q < end && *q != 'e'; ++q)
    if (*q != '.') digits[length++] = *q;
  int exp10 = 0;
  if (q < end) {
    ++q;
    if (q < end && *q == '+') ++q;
    std::from_chars(q, end, exp10);
  }
  while (length > 1 && digits[length - 1] == '0') --length;  // to_chars gives none; be safe
  const int k = exp10 - (length - 1);
  return layout(out, negative, digits, length, k, max_fixed, min_fixed, exponent_plus);
}

template <class F>
std::string format_float(F v, int max_fixed, int min_fixed) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char out[48];
  return std::string(out, format_finite(out, v, max_fixed, min_fixed));
}

}  // namespace

std::string format_f32(float v) { return format_float(v, 13, -6); }
std::string format_f64(double v) { return format_float(v, 16, -5); }

namespace digits {

std::size_t finite(char* out, float v, bool exponent_plus) { return format_finite(out, v, 13, -6, exponent_plus); }
std::size_t finite(char* out, double v, bool exponent_plus) { return format_finite(out, v, 16, -5, exponent_plus); }

// The plain decimal form of an f64 in error texts ("floating point `...`"): no exponent, no ".0".
std::string display_f64(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  std::string s = format_f64(d);
  const std::size_t e = s.find('e');
  if (e != std::string::npos) {
    // Expand the exponent form into plain digits.
    bool neg = s[0] == '-';
    std::string mant = s.substr(neg ? 1 : 0, e - (neg ? 1 : 0));
    int exp10 = std::stoi(s.substr(e + 1));
    std::string digits;
    int point = 1;
    for (std::size_t i = 0; i < mant.size(); ++i) {
      if (mant[i] == '.')
        point = static_cast<int>(i);
      else
        digits += mant[i];
    }
    point += exp10;
    std::string out = neg ? "-" : "";
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-point), '0');
      out += digits;
    } else if (point >= static_cast<int>(digits.size())) {
      out += digits;
      out.append(static_cast<std::size_t>(point - static_cast<int>(digits.size())), '0');
    } else {
      out += digits.substr(0, static_cast<std::size_t>(point));
      out += '.';
      out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
  }
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

}  // namespace digits

}  // namespace base::json
