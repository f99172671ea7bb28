/*
 * Estimates a text's box from its character count, without font metrics, and tests whether a point
 * lies on a text or near a drawn line. text_hit measures through text_box and voice_hit through
 * segment_distance.
 */
#include "client/src/tools/markup_metrics.hpp"

#include <algorithm>
#include <cmath>

namespace client::tools {

TextBox text_box(std::string_view text, float size) {
  std::size_t lines = 1, longest = 0, current = 0;
  for (unsigned char c : text) {
    if (c == '\n') {
      ++lines;
      current = 0;
    } else if ((c & 0xC0) != 0x80) {  // a lead byte starts a code point
      longest = std::max(longest, ++current);
    }
  }
  // At size 10, "ab\ncde" has two lines and a longest of 3, giving 18 by 24. An empty text still
  // counts as one line, with width 0.
  return TextBox{size * 0.6f * static_cast<float>(longest), size * 1.2f * static_cast<float>(lines), 1.2f};
}

bool text_hit(std::string_view text, Vec2 point, Vec2 top_left, float size) {
  const TextBox box = text_box(text, size);
  return point[0] >= top_left[0] - 5 && point[0] <= top_left[0] + box.width + 5 && point[1] >= top_left[1] - 5 &&
         point[1] <= top_left[1] + box.height + 5;
}

float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  const float len2 = dx * dx + dy * dy;
  float t = 0;
  // Clamping keeps the nearest point between a and b; when they coincide, t stays 0 and the
  // distance is to a.
  if (len2 > 0) t = std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2, 0.0f, 1.0f);
  return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

bool voice_hit(std::span<const Vec2> points, Vec2 p, float reach, float slack) {
  const float r = reach + slack;
  if (points.empty()) return false;
  if (points.size() == 1) return std::hypot(p[0] - points[0][0], p[1] - points[0][1]) <= r;
  constexpr float kTiny = 1.0f / 8388608.0f;  // 2^-23
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 a = points[i], b = points[i + 1];
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    // kTiny is compared with the squared length; so short a segment is measured as the point a.
    const float d = dx * dx + dy * dy <= kTiny ? std::hypot(p[0] - a[0], p[1] - a[1]) : segment_distance(p, a, b);
    if (d <= r) return true;
  }
  return false;
}

}  // namespace client::tools
