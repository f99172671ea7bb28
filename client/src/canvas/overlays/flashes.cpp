/*
 * Keeps the red flashes that point at a place on a page, and builds the shapes for them and for
 * the amber arrival marks. Flashes enter `live` through the ingest or trigger call and leave it
 * through pruning; in between, flash_strength turns a flash's age into the strength that
 * flash_mesh draws. Both ends need `now` from the same clock as the start time. The amber shapes
 * keep no state and are built from their arguments alone.
 */
#include "client/src/canvas/overlays/flashes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/src/whole_numbers.hpp"

namespace client::canvas::overlays {

namespace {

// Red at the nearest byte to 255 × the strength (worked out in double precision: a single-precision
// product can land on a half the true value does not reach).
theme::Color32 red_at(float strength) { return theme::from_unmultiplied(255, 0, 0, base::unit_byte(strength)); }

}  // namespace

// False means nothing was added: the sender is not shown, or sanitize refused the numbers. What is
// stored is the sanitized position and radius, not the raw input.
bool PresenterFlashes::ingest_presenter_flash(const FlashSender& from, std::uint64_t page, std::uint64_t now, float x,
                                              float y, float radius) {
  if (!from.shown) return false;
  const auto clean = sync::markup_flash::presenter_flash::sanitize(x, y, radius);
  if (!clean) return false;
  live.push_back(FlashIndicator{std::string(from.user), now, page, {clean->first.x, clean->first.y}, clean->second,
                                false});
  return true;
}

bool PresenterFlashes::trigger_comment_jump_flash(std::string author, std::uint64_t page, std::uint64_t now, float x,
                                            float y) {
  const auto clean = sync::markup_flash::presenter_flash::sanitize(x, y, kFlashDefaultRadius);
  if (!clean) return false;
  live.push_back(FlashIndicator{std::move(author), now, page, {clean->first.x, clean->first.y}, kFlashDefaultRadius,
                                true});
  return true;
}

// The answer tells whether flashes are still live, not whether some were removed.
bool PresenterFlashes::prune_presenter_flashes(std::uint64_t now) {
  std::erase_if(live, [&](const FlashIndicator& f) {
    // A start later than `now` counts as age 0; the unsigned difference would otherwise wrap to a
    // huge age and drop the flash at once.
    const std::uint64_t age = now > f.started ? now - f.started : 0;
    return age >= (f.comment_jump ? kCommentJumpLife : kPresenterFlashLife);
  });
  return !live.empty();
}

// Full strength to 800, then a straight fade: at 900 it is 0.5 × 100 / 200 = 0.25. The unsigned
// 1000 - t cannot wrap, because t is below 1000 there.
float presenter_flash_strength(std::uint64_t t) {
  if (t <= 800) return 0.5f;
  if (t < 1000) return 0.5f * static_cast<float>(1000 - t) / 200.0f;
  return 0;
}

float comment_jump_strength(std::uint64_t t) {
  if (t >= kCommentJumpLife) return 0;
  // Folds the time so that the same pulse plays again from 1300. Within a pulse, u = 850 gives 0.5
  // × 150 / 300 = 0.25, and from 1000 the flash is dark until the next begins.
  const std::uint64_t u = t < 1300 ? t : t - 1300;
  if (u <= 700) return 0.5f;
  if (u < 1000) return 0.5f * static_cast<float>(1000 - u) / 300.0f;
  return 0;
}

float flash_strength(const FlashIndicator& f, std::uint64_t now) {
  const std::uint64_t age = now > f.started ? now - f.started : 0;
  return f.comment_jump ? comment_jump_strength(age) : presenter_flash_strength(age);
}

theme::MeshShape flash_mesh(Vec2 c, float radius, float strength) {
  theme::MeshShape m;
  // Written as negated comparisons so that a NaN radius or strength also yields an empty mesh.
  if (!(radius > 0) || !(strength > 0)) return m;
  const theme::Color32 solid = red_at(strength);
  // 48 directions with an inner and an outer vertex, plus the centre, make 97 vertices. The colour
  // is solid to 0.65 of the radius and fades to nothing at the rim by interpolation between the
  // two rings.
  constexpr int n = 48;
  m.vertices.reserve(1 + 2 * n);
  m.indices.reserve(9 * n);
  m.vertices.push_back({c, solid});
  for (int i = 0; i < n; ++i) {
    const double a = double(i) / n * 2 * std::numbers::pi;
    const Vec2 d{float(std::cos(a)), float(std::sin(a))};
    m.vertices.push_back({c + d * (0.65f * radius), solid});
    m.vertices.push_back({c + d * radius, theme::kTransparent});
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t j = (i + 1) % n;
    // Index 0 is the centre, so direction i has its inner vertex at 1 + 2i and its outer one next
    // to it. The last, i = 47, uses 95 and 96 and joins back to 1 and 2.
    const std::uint32_t ii = 1 + 2 * i, io = ii + 1, ji = 1 + 2 * j, jo = ji + 1;
    // One triangle of the solid core, then two that split the fading quad outside it.
    m.indices.insert(m.indices.end(), {0, ii, ji, ii, io, jo, ii, jo, ji});
  }
  return m;
}

theme::Color32 arrival_amber(bool dark) { return dark ? theme::rgb(251, 191, 36) : theme::rgb(245, 158, 11); }

namespace {
theme::Color32 amber_at(bool dark, float alpha) {
  const theme::Color32 c = arrival_amber(dark);
  // Clamped before the cast, since an alpha of 1.5 would give 383, which does not fit in a byte.
  // An alpha of 0.5 gives 128.
  const auto a = static_cast<std::uint8_t>(std::lround(255.0f * std::clamp(alpha, 0.0f, 1.0f)));
  return theme::from_unmultiplied(c.r, c.g, c.b, a);
}
}  // namespace

// Only the centre vertex of the fan has colour, so the core fades from the middle outward. The
// ring is added after it and so is painted on top.
Shapes beacon_shapes(const sync::markup_flash::ActiveBeacon& b, bool dark, Vec2 at) {
  Shapes out;
  theme::MeshShape fan;
  constexpr int n = 48;
  fan.vertices.push_back({at, amber_at(dark, b.core_alpha)});
  for (int i = 0; i < n; ++i) {
    const double a = double(i) / n * 2 * std::numbers::pi;
    fan.vertices.push_back(
        {at + Vec2{float(std::cos(a)), float(std::sin(a))} * b.core_radius, theme::kTransparent});
  }
  for (std::uint32_t i = 0; i < n; ++i) fan.indices.insert(fan.indices.end(), {0, 1 + i, 1 + (i + 1) % n});
  out.push_back(std::move(fan));
  theme::CircleShape ring;
  ring.center = at;
  ring.radius = b.ring_radius;
  ring.stroke = {2.0f, amber_at(dark, b.ring_alpha)};
  out.push_back(ring);
  return out;
}

// A 100 by 40 rectangle gives min(20, 28, 50) = 20. Staying within half of both sides keeps the
// inner corners in vignette_mesh from crossing over.
float vignette_band(const Rect& r) { return std::min({r.height() / 2, 28.0f, r.width() / 2}); }

theme::MeshShape vignette_mesh(const Rect& r, bool dark, float level) {
  theme::MeshShape m;
  if (!(level > 0)) return m;
  const double k = dark ? 0.55 : 0.45;
  // Levels above 1.2 add nothing more: the peak alpha is 0.66 in dark and 0.54 in light.
  const double alpha = std::clamp(k * static_cast<double>(std::min(level, 1.2f)), 0.0, 1.0);
  const theme::Color32 c = arrival_amber(dark);
  const theme::Color32 edge = theme::from_unmultiplied(c.r, c.g, c.b, static_cast<std::uint8_t>(std::lround(255 * alpha)));
  const float h = vignette_band(r);
  const Rect in = r.shrink(h);
  const Vec2 outer[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  const Vec2 inner[4] = {in.min, {in.max.x, in.min.y}, in.max, {in.min.x, in.max.y}};
  // Both corner lists run in the same order round the rectangle, so edge e spans corners e and e +
  // 1, with the last wrapping to 0. The four trapezoids meet along the diagonals between outer and
  // inner corners.
  for (std::uint32_t e = 0; e < 4; ++e) {
    const std::uint32_t f = (e + 1) % 4;
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({outer[e], edge});
    m.vertices.push_back({outer[f], edge});
    m.vertices.push_back({inner[f], theme::kTransparent});
    m.vertices.push_back({inner[e], theme::kTransparent});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

theme::PathShape sparkle(const Rect& box, bool dark) {
  theme::PathShape p;
  p.closed = true;
  p.fill = arrival_amber(dark);
  const Vec2 c = box.center();
  for (int i = 0; i < 8; ++i) {
    // Starts at -90 degrees, which is straight up with y growing downward, and steps by 45. Long
    // and short radii alternate, giving a four-pointed star; its size is fixed, and the box
    // supplies only the centre.
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 4;
    const float r = i % 2 == 0 ? 7.0f : 1.96f;
    p.points.push_back(c + Vec2{float(std::cos(a)), float(std::sin(a))} * r);
  }
  return p;
}

}  // namespace client::canvas::overlays
