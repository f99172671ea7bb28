#pragma once
// Case folding of ASCII letters only: for keys, names and words compared without regard to case,
// where every other byte (UTF-8 sequences among them) must stay exactly as it was.
#include <string>
#include <string_view>

namespace base {

// The six ASCII white-space bytes: space, tab, line feed, carriage return, form feed, vertical tab.
inline bool ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// `s` without the ASCII white space at either end.
inline std::string_view trim_ascii_blanks(std::string_view s) {
  while (!s.empty() && ascii_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && ascii_blank(s.back())) s.remove_suffix(1);
  return s;
}

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Whether a and b are the same bytes, ASCII letters compared without regard to case.
inline bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace base
