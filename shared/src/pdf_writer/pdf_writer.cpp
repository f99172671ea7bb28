/*
 * Collects numbered objects and writes them out as one PDF. Setting an object also moves the next
 * free number past it, so reserved and hand-picked numbers can be mixed, and setting a number
 * again replaces its content. The output is built front to back, because the cross-reference table
 * needs the byte offset of each object already written. The text helpers produce numbers and
 * strings in PDF syntax for use in object bodies.
 */
#include "shared/src/pdf_writer/pdf_writer.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace shared::pdf_writer {

void PdfWriter::set_object(uint32_t number, std::string body) {
  if (number >= next_) next_ = number + 1;
  objects_[number] = Object{std::move(body), false, {}};
}

void PdfWriter::set_stream(uint32_t number, std::string entries, std::vector<uint8_t> data) {
  if (number >= next_) next_ = number + 1;
  objects_[number] = Object{std::move(entries), true, std::move(data)};
}

base::Result<std::vector<uint8_t>> PdfWriter::finish() const {
  // The table has one row for each number below next_, so a gap left by a skipped number fails
  // just like a reserved one.
  for (uint32_t n = 1; n < next_; ++n)
    if (!objects_.count(n)) return base::err(fmt::format("object {} was never written", n));
  std::vector<uint8_t> out;
  auto put = [&](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
  // The comment line of bytes above 127 is the PDF convention for marking a file as binary.
  put(fmt::format("%PDF-{}\n%\xE2\xE3\xCF\xD3\n", version_));
  std::vector<std::size_t> offsets(next_, 0);
  for (const auto& [n, obj] : objects_) {
    offsets[n] = out.size();
    if (obj.is_stream) {
      std::string sep = obj.body.empty() ? "" : " ";
      // The length counts the data alone, not the line break put before endstream.
      put(fmt::format("{} 0 obj\n<< {}{}/Length {} >>\nstream\n", n, obj.body, sep, obj.data.size()));
      out.insert(out.end(), obj.data.begin(), obj.data.end());
      put("\nendstream\nendobj\n");
    } else {
      put(fmt::format("{} 0 obj\n{}\nendobj\n", n, obj.body));
    }
  }
  const std::size_t xref = out.size();
  put(fmt::format("xref\n0 {}\n0000000000 65535 f \n", next_));
  // A classic table entry is exactly 20 bytes, hence the zero padding and the space before the
  // line break.
  for (uint32_t n = 1; n < next_; ++n) put(fmt::format("{:010} 00000 n \n", offsets[n]));
  std::string sep = trailer_.empty() ? "" : " ";
  put(fmt::format("trailer\n<< /Size {}{}{} >>\nstartxref\n{}\n%%EOF\n", next_, sep, trailer_, xref));
  return out;
}

std::string pdf_number(float value) {
  // PDF has no spelling for infinity or NaN.
  if (!std::isfinite(value)) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);  // shortest round trip
  std::string s(buf, r.ptr);
  const auto e = s.find_first_of("eE");
  if (e == std::string::npos) return s;
  // Exponent form is not PDF syntax: spell the same shortest digits out in fixed notation.
  std::string mantissa = s.substr(0, e);
  const int exponent = std::stoi(s.substr(e + 1));
  const bool negative = !mantissa.empty() && mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  std::string digits;
  int point = 0;  // digits before the decimal point in the mantissa
  bool seen_point = false;
  for (char c : mantissa) {
    if (c == '.') {
      seen_point = true;
      continue;
    }
    digits += c;
    if (!seen_point) ++point;
  }
  // Moves the decimal point by the exponent: 1.5e-07 has digits "15" and point 1 - 7 = -6, giving
  // "0.", six zeros and "15". For 1e+20 the point is 21, so 20 zeros are appended.
  point += exponent;
  std::string out;
  if (point <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= static_cast<int>(digits.size())) {
    out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return negative ? "-" + out : out;
}

std::string pdf_real(float value) {
  std::string s = pdf_number(value);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string pdf_literal_string(std::span<const uint8_t> bytes) {
  std::string s = "(";
  for (uint8_t b : bytes) {
    if (b == '(' || b == ')' || b == '\\') {
      s += '\\';
      s += static_cast<char>(b);
    } else if (b < 0x20 || b >= 0x7F) {
      // Always three octal digits, so a digit that follows is not read as part of the escape.
      s += fmt::format("\\{:03o}", b);
    } else {
      s += static_cast<char>(b);
    }
  }
  s += ')';
  return s;
}

}  // namespace shared::pdf_writer
