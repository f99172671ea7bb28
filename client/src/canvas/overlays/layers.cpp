/*
 * Builds a comment badge as a list of shapes, appended back to front so that later ones cover
 * earlier ones. The painter derives its box from the comment's point and its colours from the sign
 * kind and the open flag, while the rush pulse arrives as a finished strength, the kind of value
 * `rush_strength` computes. Nothing is kept between calls, so the same inputs give the same
 * shapes.
 */
#include "client/src/canvas/overlays/layers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

#include "client/src/canvas/paint/small_painters.hpp"
#include "client/src/model/comment_time.hpp"

namespace client::canvas::overlays {

namespace {

theme::LineShape line(Vec2 a, Vec2 b, float w, Color32 c) { return theme::LineShape{a, b, theme::Stroke{w, c}}; }

// Moves a channel a fifth of the way to 255, rounding down: 100 becomes 100 + 155 / 5 = 131. The
// result cannot pass 255.
std::uint8_t fifth_to_white(std::uint8_t c) { return static_cast<std::uint8_t>(c + (255 - c) / 5); }
// The product is computed as an int, so it does not wrap at 255: 200 gives 400 / 3 = 133.
std::uint8_t two_thirds(std::uint8_t c) { return static_cast<std::uint8_t>(2 * c / 3); }

}  // namespace

// ---- comment badges ---------------------------------------------------------------------------

CommentBadgeColors comment_badge_colors(std::optional<std::uint8_t> sign_kind, bool open) {
  // A missing sign and sign 0 both mean a plain comment, which has its own fixed ink.
  const std::uint8_t kind = sign_kind.value_or(0);
  if (kind == 0) return {open ? theme::rgb(0xFF, 0xD0, 0x37) : theme::rgb(0xF8, 0xC0, 0x28), theme::rgb(0xAF, 0x78, 0x12)};
  // One ink a sign, open or not: two thirds of the closed fill.
  const Color32 fill = comment_sign_paint::badge_fill(std::min<std::uint8_t>(kind, 5));
  const Color32 ink = theme::rgb(two_thirds(fill.r), two_thirds(fill.g), two_thirds(fill.b));
  if (!open) return {fill, ink};
  return {theme::rgb(fifth_to_white(fill.r), fifth_to_white(fill.g), fifth_to_white(fill.b)), ink};
}

// Times come in seconds and are compared in milliseconds. A rush 0.2 s old has v = 1/6, so the
// sine is 1 and the strength 5/6; the later peaks at v = 1/2 and 5/6 reach 1/2 and 1/6. The
// negated range test also skips a NaN age and a rush dated in the future.
float rush_strength(std::span<const Rush> rushes, std::string_view id, double now) {
  float best = 0;
  for (const Rush& r : rushes) {
    if (r.comment_id != id) continue;
    const double t = (now - r.at) * 1000.0;
    if (!(t >= 0 && t < 1200)) continue;
    const double v = t / 1200.0;
    best = std::max(best, static_cast<float>(std::abs(std::sin(3 * std::numbers::pi * v)) * (1 - v)));
  }
  return best;
}

Rect comment_badge_rect(Vec2 at) { return {at - Vec2{14, 11}, at + Vec2{14, 11}}; }

void paint_comment_badge(Shapes& out, const CommentBadge& in) {
  const Rect b = comment_badge_rect(in.at);
  // The shadow, the selection outline and the halo go in before the fill, which covers their inner
  // parts.
  out.push_back(theme::RectShape{b.translate({0, 1.5f}), 6, theme::rgba(0, 0, 0, 45), {}});
  if (in.open || in.selected)
    out.push_back(theme::RectShape{b.expand(2.5f, 2.5f), 8, theme::kTransparent,
                                   theme::Stroke{2.0f, theme::rgb(0x46, 0xA0, 0xF5)}});
  const Shapes halo = comment_sign_paint::rush_halo_shapes(b, in.rush);
  out.insert(out.end(), halo.begin(), halo.end());
  const std::uint8_t kind = in.sign_kind.value_or(0);
  const CommentBadgeColors c = comment_badge_colors(in.sign_kind, in.open);
  out.push_back(theme::RectShape{b, 6, c.fill, {}});
  // The tail's base lies on the box's bottom edge and its tip 4 below, to the left.
  const Vec2 t0{b.min.x + 5, b.max.y}, t1{b.min.x + 11, b.max.y}, t2{b.min.x + 3, b.max.y + 4};
  out.push_back(theme::PathShape{{t0, t1, t2}, true, c.fill, {}});
  out.push_back(theme::RectShape{b, 6, theme::kTransparent, theme::Stroke{1.2f, c.ink}});
  out.push_back(line(t1, t2, 1.2f, c.ink));
  out.push_back(line(t2, t0, 1.2f, c.ink));
  if (kind == 0) {
    const Color32 ink = theme::rgb(0x69, 0x44, 0x0C);
    // Three text lines of 17, 14 and 7 points, spaced 4.5 apart around the box's middle height.
    out.push_back(line({b.min.x + 5.5f, b.min.y + 6.5f}, {b.max.x - 5.5f, b.min.y + 6.5f}, 1.8f, ink));
    out.push_back(line({b.min.x + 5.5f, b.min.y + 11}, {b.max.x - 8.5f, b.min.y + 11}, 1.8f, ink));
    out.push_back(line({b.min.x + 5.5f, b.min.y + 15.5f}, {b.min.x + 12.5f, b.min.y + 15.5f}, 1.8f, ink));
  } else {
    // Capped at 5 as in `comment_badge_colors`, so glyph and fill belong to the same sign.
    const Shapes glyph = comment_sign_paint::sign_glyph_shapes(b, std::min<std::uint8_t>(kind, 5));
    out.insert(out.end(), glyph.begin(), glyph.end());
  }
  if (in.is_private) page_paint::paint_private_lock(out, {b.max.x, b.min.y});
}

std::string comment_time_text(std::int64_t ms) { return model::comment_time_utc(ms); }

}  // namespace client::canvas::overlays
