#pragma once
// A simple font's encoding as the dictionary gives it: a base encoding name (empty when none)
// and the Differences; decoding strings through it belongs to text showing.
#include <cstdint>
#include <map>
#include <string>

namespace score_reader::pdf::fonts {

struct Encoding {
  std::string base;  // "WinAnsiEncoding", "MacRomanEncoding", "StandardEncoding", ... or ""
  std::map<uint8_t, std::string> differences;
};

}  // namespace score_reader::pdf::fonts
