/*
 * Decodes UTF-8 into code points with their byte offsets, and reads unsigned decimals up to a
 * limit.
 */
#include "score_reader/src/scene/text.hpp"

namespace score_reader::scene_text {

std::vector<std::pair<char32_t, std::size_t>> characters(std::string_view s) {
  std::vector<std::pair<char32_t, std::size_t>> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = uint8_t(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text is taken byte by byte.
    if (i + len > s.size()) len = 1;
    char32_t c = len == 1 ? b : char32_t(b & (0x7F >> len));
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (uint8_t(s[i + k]) & 0x3F);
    out.push_back({c, i});
    i += len;
  }
  return out;
}

std::optional<uint64_t> decimal(std::string_view s, uint64_t max, bool plus) {
  if (plus && !s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // v is at most `max` before this step, so small limits such as 255 rule out overflow however
    // long the text is.
    v = v * 10 + uint64_t(c - '0');
    if (v > max) return std::nullopt;
  }
  return v;
}

}  // namespace score_reader::scene_text
