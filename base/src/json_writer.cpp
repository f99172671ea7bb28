// The JSON writer: compact or 2-space pretty text, strings escaped, floats in their shortest form.
#include "base/src/json_writer.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "base/src/codec.hpp"
#include "base/src/json_digits.hpp"
#include "base/src/utf8.hpp"

namespace base::json {

namespace {

const char kHex[] = "0123456789abcdef";

// Appends s as a JSON string literal (the escapes of base::json::quote).
void append_quoted(std::string& out, std::string_view s) {
  out += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  const unsigned char* run = p;
  auto flush = [&](const unsigned char* upto) {
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(upto - run));
  };
  while (p < end) {
    const unsigned char c = *p;
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++p;
      continue;
    }
    if (c >= 0x80) {
      std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (len > 1 && static_cast<std::size_t>(end - p) >= len && codec_detail::valid_utf8(p, len)) {
        p += len;
        continue;
      }
      flush(p);
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that does not start a valid sequence
      ++p;
      run = p;
      continue;
    }
    flush(p);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    ++p;
    run = p;
  }
  flush(p);
  out += '"';
}

}  // namespace

namespace detail {

std::string char_text(char32_t c) { return utf8_of(c); }

}  // namespace detail

std::string quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  append_quoted(out, s);
  return out;
}

namespace detail {

// ---- Writer ----

void Writer::i64(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), v);
  out.append(buf, r.ptr);
}
void Writer::u64(uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), v);
  out.append(buf, r.ptr);
}
void Writer::put_digits(const char* buf, std::size_t n) {
  const std::string_view text(buf, n);
  const std::size_t e = text.find('e');
  // Only a whole number has a one-digit mantissa and an exponent that is not negative.
  if (whole_with_fraction_ && e != std::string_view::npos && text.substr(0, e).find('.') == std::string_view::npos &&
      text.substr(e + 1, 1) != "-") {
    out.append(text.substr(0, e));
    out += ".0";
    out.append(text.substr(e));
    return;
  }
  out.append(text);
}
void Writer::f32(float v) {
  if (!std::isfinite(v)) return null();  // NaN and the infinities are written as null
  char buf[48];
  put_digits(buf, digits::finite(buf, v, exponent_plus_));
}
void Writer::f64(double v) {
  if (!std::isfinite(v)) return null();
  char buf[48];
  put_digits(buf, digits::finite(buf, v, exponent_plus_));
}
void Writer::string(std::string_view s) { append_quoted(out, s); }

void Writer::newline_indent() {
  out += '\n';
  out.append(static_cast<std::size_t>(indent_) * 2, ' ');
}
void Writer::begin_array() {
  ++indent_;
  has_value_ = false;
  out += '[';
}
void Writer::array_value(bool first) {
  if (!first) out += ',';
  if (pretty_) newline_indent();
  has_value_ = true;  // (set before the value rather than after it: the end test is the same)
}
void Writer::end_array() {
  --indent_;
  if (pretty_ && has_value_) newline_indent();
  has_value_ = true;
  out += ']';
}
void Writer::begin_object() {
  ++indent_;
  has_value_ = false;
  out += '{';
}
void Writer::key(std::string_view k, bool first) {
  if (!first) out += ',';
  if (pretty_) newline_indent();
  append_quoted(out, k);
  out += pretty_ ? ": " : ":";
  has_value_ = true;
}
void Writer::end_object() {
  --indent_;
  if (pretty_ && has_value_) newline_indent();
  has_value_ = true;
  out += '}';
}

}  // namespace detail

}  // namespace base::json

namespace base::json::detail {

void put_fields(Writer& w, const FieldInfo* infos, const FieldWriter* writers, std::size_t n,
                const void* const* fields) {
  w.begin_object();
  bool first = true;
  for (std::size_t i = 0; i < n; ++i) {
    if (infos[i].omitted_when_absent && writers[i].absent && writers[i].absent(fields[i])) continue;
    w.key(infos[i].wire_name, first);
    first = false;
    writers[i].write(w, fields[i]);
  }
  w.end_object();
}

}  // namespace base::json::detail
