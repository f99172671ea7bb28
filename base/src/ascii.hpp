#pragma once
// Case folding of ASCII letters only: for keys, names and words compared without regard to case,
// where every other byte (UTF-8 sequences among them) must stay exactly as it was.
#include <string>
#include <string_view>

namespace base {

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace base
