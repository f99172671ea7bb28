#pragma once
// Glyph outlines as read from embedded font programs: segments in the program's own units and
// the matrix that maps them to glyph space, and the 64-bit print that names an outline's shape.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace score_reader::pdf::fonts {

enum class SegKind : uint8_t { Move = 0, Line = 1, Curve = 2, Close = 3 };

// One segment: Move and Line use (x1, y1); Curve uses all six (two controls, then the end).
struct Seg {
  SegKind kind = SegKind::Move;
  std::array<float, 6> v{};
  bool operator==(const Seg&) const = default;
};

inline Seg seg_move(float x, float y) { return {SegKind::Move, {x, y, 0, 0, 0, 0}}; }
inline Seg seg_line(float x, float y) { return {SegKind::Line, {x, y, 0, 0, 0, 0}}; }
inline Seg seg_curve(float x1, float y1, float x2, float y2, float x3, float y3) {
  return {SegKind::Curve, {x1, y1, x2, y2, x3, y3}};
}
inline Seg seg_close() { return {SegKind::Close, {}}; }

using Matrix6 = std::array<float, 6>;
inline constexpr Matrix6 kThousandth{0.001f, 0, 0, 0.001f, 0, 0};

struct GlyphOutline {
  std::vector<Seg> segs;
  Matrix6 matrix{1, 0, 0, 1, 0, 0};  // program units → glyph space: x' = a·x + c·y + e
};

// FNV-1a over the kind codes and the points mapped through the linear part of the matrix, in
// thousandths rounded to integers. Every step is 32-bit float arithmetic without contraction,
// so the same font gives the same print on every machine.
uint64_t glyph_print(const GlyphOutline& outline);

inline constexpr uint64_t kEmptyPrint = 0xcbf29ce484222325ull;

// The pen of the charstring interpreters: relative lines and curves from the current point.
struct RelativePen {
  std::vector<Seg> segs;
  float x = 0, y = 0;
  bool open = false;  // a contour has been started and not closed

  void line(float dx, float dy) {
    x += dx, y += dy;
    segs.push_back(seg_line(x, y));
  }
  // Each point is the previous one plus its deltas.
  void curve(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3) {
    float x1 = x + dx1, y1 = y + dy1, x2 = x1 + dx2, y2 = y1 + dy2;
    x = x2 + dx3, y = y2 + dy3;
    segs.push_back(seg_curve(x1, y1, x2, y2, x, y));
  }
};

// The words of a list written with single spaces between them.
std::vector<std::string_view> split_words(std::string_view list);

// Big-endian readers over a byte span, checked against its end.
struct Bytes {
  const uint8_t* p = nullptr;
  size_t n = 0;
  bool has(size_t off, size_t len) const { return off <= n && len <= n - off; }
  uint8_t u8(size_t o) const { return p[o]; }
  uint16_t u16(size_t o) const { return uint16_t(p[o] << 8 | p[o + 1]); }
  int16_t s16(size_t o) const { return int16_t(u16(o)); }
  uint32_t u32(size_t o) const {
    return uint32_t(p[o]) << 24 | uint32_t(p[o + 1]) << 16 | uint32_t(p[o + 2]) << 8 | p[o + 3];
  }
  Bytes sub(size_t off, size_t len) const { return {p + off, len}; }
};

}  // namespace score_reader::pdf::fonts
