/*
 * Collects numbered PDF objects and serialises them into one file with a cross-reference table.
 * Objects may be set in any order, and setting a number again replaces its object. finish()
 * records each object's byte offset while writing, then builds the table from those offsets.
 */
#include "client/src/pdf/pdf_writer.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace client::pdf {

void PdfWriter::set_object(uint32_t number, std::string body) {
  if (number >= next_) next_ = number + 1;
  objects_[number] = Object{std::move(body), false, {}};
}

void PdfWriter::set_stream(uint32_t number, std::string entries, std::vector<uint8_t> data) {
  if (number >= next_) next_ = number + 1;
  objects_[number] = Object{std::move(entries), true, std::move(data)};
}

base::Result<std::vector<uint8_t>> PdfWriter::finish() const {
  // The table lists every number below /Size, so a gap is an error: with only 1 and 3 set, object
  // 2 is reported.
  for (uint32_t n = 1; n < next_; ++n)
    if (!objects_.count(n)) return base::err(fmt::format("object {} was never written", n));
  std::vector<uint8_t> out;
  auto put = [&](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
  put(fmt::format("%PDF-{}\n%\xE2\xE3\xCF\xD3\n", version_));
  std::vector<std::size_t> offsets(next_, 0);
  for (const auto& [n, obj] : objects_) {
    offsets[n] = out.size();
    if (obj.is_stream) {
      std::string sep = obj.body.empty() ? "" : " ";
      // /Length counts the data alone; the newline before endstream lies outside it.
      put(fmt::format("{} 0 obj\n<< {}{}/Length {} >>\nstream\n", n, obj.body, sep, obj.data.size()));
      out.insert(out.end(), obj.data.begin(), obj.data.end());
      put("\nendstream\nendobj\n");
    } else {
      put(fmt::format("{} 0 obj\n{}\nendobj\n", n, obj.body));
    }
  }
  const std::size_t xref = out.size();
  put(fmt::format("xref\n0 {}\n0000000000 65535 f \n", next_));
  // Each entry must be exactly 20 bytes, hence the zero padding and the space before the newline.
  for (uint32_t n = 1; n < next_; ++n) put(fmt::format("{:010} 00000 n \n", offsets[n]));
  std::string sep = trailer_.empty() ? "" : " ";
  put(fmt::format("trailer\n<< /Size {}{}{} >>\nstartxref\n{}\n%%EOF\n", next_, sep, trailer_, xref));
  return out;
}

std::string pdf_number(float value) {
  if (!std::isfinite(value)) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);  // shortest round trip
  std::string s(buf, r.ptr);
  // The shortest form may carry an exponent: 1e-05 goes on to become 0.00001.
  if (s.find_first_of("eE") == std::string::npos) return s;
  // Exponent form is not PDF syntax: write the same digits in fixed notation.
  r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec != std::errc{}) return "0";
  return std::string(buf, r.ptr);
}

std::string pdf_literal_string(std::span<const uint8_t> bytes) {
  std::string s = "(";
  for (uint8_t b : bytes) {
    if (b == '(' || b == ')' || b == '\\') {
      s += '\\';
      s += static_cast<char>(b);
    } else if (b < 0x20 || b >= 0x7F) {
      // Three octal digits keep a following digit separate: byte 10 and then "1" give \0121.
      s += fmt::format("\\{:03o}", b);
    } else {
      s += static_cast<char>(b);
    }
  }
  s += ')';
  return s;
}

}  // namespace client::pdf
