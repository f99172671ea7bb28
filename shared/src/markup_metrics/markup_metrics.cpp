/*
 * Marks are measured and coloured here from plain numbers, without font metrics or any stored
 * state. Text hits rest on the estimated text box, and highlight hits on the distance to each
 * segment of a polyline. A gesture's contour is thinned before it is smoothed, which bounds the
 * number of points that come out.
 */
#include "shared/src/markup_metrics/markup_metrics.hpp"

#include <algorithm>
#include <cmath>

namespace shared::markup_metrics {

TextBox text_box(std::string_view text, float size) {
  std::size_t lines = 1, longest = 0, current = 0;
  for (unsigned char c : text) {
    if (c == '\n') {
      ++lines;
      current = 0;
    } else if ((c & 0xC0) != 0x80) {  // a lead byte starts a code point
      // The maximum is updated at every character, so the last line needs no step after the loop.
      longest = std::max(longest, ++current);
    }
  }
  // "ab" and "cde" on two lines at size 10 give a width of 10 × 0.6 × 3 = 18 and a height of 10 ×
  // 1.2 × 2 = 24.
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
  // When both ends coincide the division is skipped and t stays 0, which measures to a.
  if (len2 > 0) t = std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2, 0.0f, 1.0f);
  return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

bool voice_hit(std::span<const Vec2> points, Vec2 p, float reach, float slack) {
  const float r = reach + slack;
  if (points.empty()) return false;
  // A single point has no segment, so the loop below would never hit it.
  if (points.size() == 1) return std::hypot(p[0] - points[0][0], p[1] - points[0][1]) <= r;
  constexpr float kTiny = 1.0f / 8388608.0f;  // 2^-23
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 a = points[i], b = points[i + 1];
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    // A segment this short is treated as the point a, which avoids dividing by a tiny squared
    // length.
    const float d = dx * dx + dy * dy <= kTiny ? std::hypot(p[0] - a[0], p[1] - a[1]) : segment_distance(p, a, b);
    if (d <= r) return true;
  }
  return false;
}

std::array<std::uint8_t, 4> multiply_paint_rgb(std::array<std::uint8_t, 4> c) {
  auto channel = [&](std::uint8_t v) {
    // Channel 100 at alpha 51 gives -155 × 51 / 255 + 255 = 224; alpha 0 gives 255, which leaves
    // the paper unchanged.
    const double x = (static_cast<double>(v) - 255.0) * c[3] / 255.0 + 255.0;
    return static_cast<std::uint8_t>(std::clamp(std::round(x), 0.0, 255.0));
  };
  return {channel(c[0]), channel(c[1]), channel(c[2]), 0};
}

uint8_t normalize_voice(uint8_t v) { return v >= 1 && v <= 3 ? v : 1; }

std::array<std::uint8_t, 4> voice_color(uint8_t voice, uint8_t alpha) {
  const uint8_t a = std::max<uint8_t>(alpha, 26);
  switch (normalize_voice(voice)) {
    case 2: return {0x4D, 0x96, 0xFF, a};
    case 3: return {0xFF, 0xD9, 0x3D, a};
    default: return {0xFF, 0x6B, 0x6B, a};
  }
}

std::string_view voice_label(uint8_t voice) {
  switch (voice) {
    case 2: return "Bass";
    case 3: return "Inner";
    default: return "Melody";
  }
}

bool voice_visible(uint8_t voice, bool filter_on, uint8_t filter_voice) {
  // Both sides are normalised, so voice 0 passes a filter set to voice 1.
  return !filter_on || normalize_voice(voice) == normalize_voice(filter_voice);
}

std::vector<Vec2> decimate_contour(const std::vector<Vec2>& points) {
  if (points.size() <= 24) return points;
  std::vector<Vec2> picked;
  const std::size_t n = points.size();
  // Multiplying before dividing makes the last index exactly n - 1. With 47 points the step is 2:
  // 0, 2, up to 46.
  for (std::size_t i = 0; i < 24; ++i) picked.push_back(points[i * (n - 1) / 23]);
  return picked;
}

std::vector<Vec2> smooth_contour(const std::vector<Vec2>& points) {
  std::vector<Vec2> kept;
  // Each point is compared with the last one kept, not the last one read, so many tiny steps still
  // add up to a kept point.
  for (const auto& p : points)
    if (kept.empty() || std::hypot(p[0] - kept.back()[0], p[1] - kept.back()[1]) >= 0.000001f) kept.push_back(p);
  if (kept.size() <= 2) return kept;
  if (kept.size() > 24) kept = decimate_contour(kept);
  for (int round = 0; round < 2; ++round) {
    if (kept.size() <= 2) break;
    std::vector<Vec2> cut;
    cut.reserve(kept.size() * 2);
    // The ends are kept as they are, so smoothing never shortens the stroke. Each segment adds two
    // points, hence 24 grow to 48 and then 96.
    cut.push_back(kept.front());
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
      const auto a = kept[i], b = kept[i + 1];
      // The cuts lie a quarter and three quarters along: from 0 to 4 they fall at 1 and 3.
      cut.push_back({a[0] + 0.25f * (b[0] - a[0]), a[1] + 0.25f * (b[1] - a[1])});
      cut.push_back({a[0] + 0.75f * (b[0] - a[0]), a[1] + 0.75f * (b[1] - a[1])});
    }
    cut.push_back(kept.back());
    kept = std::move(cut);
  }
  return kept;
}

}  // namespace shared::markup_metrics
