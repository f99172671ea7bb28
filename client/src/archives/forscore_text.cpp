/*
 * Turns short score texts into values: a title line into title and composer, and playing times
 * from seconds to text and back. The public functions are independent and keep no state. The
 * helpers in the unnamed namespace serve split_title_composer, which must tell a composer's name
 * from other bracketed text.
 */
#include "client/src/archives/forscore_text.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "base/src/text_space.hpp"

namespace client::archives {

namespace {

// Decodes the first code point; U+FFFD for a malformed start.
char32_t first_code_point(std::string_view s) {
  utf8proc_int32_t cp = 0;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()), static_cast<utf8proc_ssize_t>(s.size()), &cp);
  return n > 0 ? static_cast<char32_t>(cp) : U'\uFFFD';
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // U+00AA is the first letter beyond ASCII, so utf8proc is asked only from there on.
  if (c < 0xAA) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_NL: return true;
    default: return false;
  }
}

std::string lower(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    if (n <= 0) {
      // A malformed byte is copied unchanged and passed over singly, so the loop advances on any
      // input.
      out += s[i++];
      continue;
    }
    utf8proc_uint8_t buf[4];
    auto m = utf8proc_encode_char(utf8proc_tolower(cp), buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(m));
    i += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace

std::pair<std::string, std::optional<std::string>> split_title_composer(std::string_view text) {
  std::string s(base::trim_unicode_space(text));
  if (s.empty() || s.back() != ')') return {s, std::nullopt};
  // The last "(" is taken, so "A (B) (C)" gives "A (B)" and "C". In "Evening Song (Ortega)", 21
  // bytes long, open is 13 and inner is the 6 bytes from 14.
  auto open = s.rfind('(', s.size() - 1);
  if (open == std::string::npos) return {s, std::nullopt};
  std::string inner(base::trim_unicode_space(std::string_view(s).substr(open + 1, s.size() - 1 - open - 1)));
  std::string head(base::trim_unicode_space(std::string_view(s).substr(0, open)));
  std::string first = inner.substr(0, inner.find_first_of(" \t\n\r\f\v"));
  static const std::array<std::string_view, 11> kCatalogue{"d", "k", "s", "op", "k.", "d.", "rv", "s.", "op.", "bwv", "hob"};
  // The whole first word is compared: "BWV 12" gives "bwv" and is refused, while "Klein" does not
  // match "k".
  const std::string word = lower(first);
  const bool catalogue = std::find(kCatalogue.begin(), kCatalogue.end(), word) != kCatalogue.end();
  if (!inner.empty() && is_alphabetic(first_code_point(inner)) && !catalogue && !head.empty())
    return {head, inner};
  return {s, std::nullopt};
}

std::string format_duration(uint32_t s) {
  if (s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
  // 3723 seconds give 1, then 62 % 60 = 2, then 3: "1:02:03".
  return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

std::optional<uint32_t> parse_duration(std::string_view text) {
  std::string_view t = base::trim_unicode_space(text);
  std::vector<uint64_t> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = t.find(':', start);
    std::string_view part = base::trim_unicode_space(
        t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    // An empty part refuses texts such as "" and "1:". Ten digits at most keep v, and later the
    // total of three parts, far below the limit of uint64_t.
    if (part.empty() || part.size() > 10) return std::nullopt;
    uint64_t v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + uint64_t(c - '0');
    }
    parts.push_back(v);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (parts.size() > 3) return std::nullopt;
  uint64_t total = 0;
  // Each step shifts the earlier parts up by a factor of 60: "1:02:03" goes 1, 62, 3723. Parts
  // above 59 are accepted, so "90:00" is 5400.
  for (uint64_t p : parts) total = total * 60 + p;
  if (total > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(total);
}

}  // namespace client::archives
