#pragma once
// The sizes and colours of marks that the settings, the tools, the painters and hit testing share:
// the box of a text mark, the reach and colour of a voice highlight, the distance to a segment, and
// the opaque colour a see-through ink multiplies white paper by.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace shared::markup_metrics {

using Rgba = std::array<std::uint8_t, 4>;

using Vec2 = std::array<float, 2>;

struct TextBox {
  float width = 0;
  float height = 0;
  float line_factor = 1.2f;
  friend bool operator==(const TextBox&, const TextBox&) = default;
};
// Width: size × 0.6 × the characters of the longest line; height: size × 1.2 × the lines. Lines
// are split at line feeds (a trailing feed leaves an empty last line); characters are code points.
TextBox text_box(std::string_view text, float size);
// The point within the text's box, anchored at its top-left and widened by 5 on every side
// (page points).
bool text_hit(std::string_view text, Vec2 point, Vec2 top_left, float size);

// Distance from p to the segment ab (the projection clamped to the ends; |p − a| when a = b).
float segment_distance(Vec2 p, Vec2 a, Vec2 b);

// Whether p lies within reach + slack of the polyline (inclusive). No points: false.
bool voice_hit(std::span<const Vec2> points, Vec2 p, float reach, float slack);

// The multiply colour of a see-through ink over white paper: each channel
// round((c − 255) × alpha / 255 + 255), alpha 0.
Rgba multiply_paint_rgb(Rgba rgba);

// The voices of the Voice Highlighter: 1 melody, 2 bass, 3 inner; any other number is voice 1.
std::uint8_t normalize_voice(std::uint8_t voice);
// The voice's colour with alpha max(alpha, 26).
Rgba voice_color(std::uint8_t voice, std::uint8_t alpha);
std::string_view voice_label(std::uint8_t voice);
bool voice_visible(std::uint8_t voice, bool filter_on, std::uint8_t filter_voice);

// 24 of the points spread evenly by index, the first and the last kept; fewer points stay.
std::vector<Vec2> decimate_contour(const std::vector<Vec2>& points);
// The stored contour of a gesture: near-duplicate points dropped, at most 24 kept spread evenly
// by index, then two rounds of corner cutting (n points become 2n each round).
std::vector<Vec2> smooth_contour(const std::vector<Vec2>& points);

}  // namespace shared::markup_metrics
