/*
 * Draws tool icons by appending strokes and fills to the caller's shape list. Places are fractions
 * of the icon's rectangle, turned into points by Box, with y growing downwards, so an icon scales
 * with the rectangle it is given. Stroke widths start from icon_stroke_width and are scaled for
 * lighter or heavier lines. Radii of arcs and dots come from the rectangle's width, so parts meant
 * to meet them line up exactly only in a square. Nothing is kept between calls; undo and redo
 * share turn_arrow, and the page icons share sheet.
 */
#include "client/src/theme/tool_icons.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/theme/icon_parts.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/paint.hpp"

namespace client::theme {

using namespace icon_parts;

void icon_audio(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r), W = r.width();
  Box b{r};
  closed(o,
         {b.at(0.12f, 0.4f), b.at(0.28f, 0.4f), b.at(0.48f, 0.22f), b.at(0.48f, 0.78f), b.at(0.28f, 0.6f),
          b.at(0.12f, 0.6f)},
         w, ink);
  // Both waves are quarter circles, 45 degrees either side of straight right, centred on the
  // cone's open edge; the larger one reaches x = 0.48 + 0.34 = 0.82.
  for (float k : {0.18f, 0.34f}) open(o, arc(b.at(0.48f, 0.5f), k * W, -kPi / 4, kPi / 4), w, ink);
}

void icon_minus(Shapes& o, Rect r, Color32 ink) {
  Box b{r};
  line(o, b.at(0.22f, 0.5f), b.at(0.78f, 0.5f), icon_stroke_width(r), ink);
}

void icon_plus(Shapes& o, Rect r, Color32 ink) {
  Box b{r};
  float w = icon_stroke_width(r);
  line(o, b.at(0.22f, 0.5f), b.at(0.78f, 0.5f), w, ink);
  line(o, b.at(0.5f, 0.22f), b.at(0.5f, 0.78f), w, ink);
}

void icon_mover(Shapes& o, Rect r, Color32 ink) {
  Box b{r};
  closed(o,
         {b.at(0.24f, 0.1f), b.at(0.24f, 0.76f), b.at(0.4f, 0.62f), b.at(0.52f, 0.9f), b.at(0.64f, 0.84f),
          b.at(0.52f, 0.58f), b.at(0.74f, 0.56f)},
         icon_stroke_width(r), ink);
}

void icon_pause(Shapes& o, Rect r, Color32 ink) {
  Box b{r};
  // The corner radius of 1 is absolute and does not grow with the icon.
  rect_filled(o, b.at(0.28f, 0.22f), b.at(0.42f, 0.78f), 1, ink);
  rect_filled(o, b.at(0.58f, 0.22f), b.at(0.72f, 0.78f), 1, ink);
}

void icon_play(Shapes& o, Rect r, Color32 ink) {
  Box b{r};
  filled(o, {b.at(0.3f, 0.2f), b.at(0.8f, 0.5f), b.at(0.3f, 0.8f)}, ink);
}

void icon_share(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  open(o, {b.at(0.2f, 0.52f), b.at(0.2f, 0.86f), b.at(0.8f, 0.86f), b.at(0.8f, 0.52f)}, w, ink);
  // The shaft ends on the same point as the middle of the arrowhead below, so move both together.
  line(o, b.at(0.5f, 0.66f), b.at(0.5f, 0.12f), w, ink);
  open(o, {b.at(0.34f, 0.28f), b.at(0.5f, 0.12f), b.at(0.66f, 0.28f)}, w, ink);
}

void icon_staff(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  for (float y : {0.22f, 0.36f, 0.5f, 0.64f, 0.78f}) line(o, b.at(0.08f, y), b.at(0.92f, y), 0.7f * w, ink);
  // The note sits in a space, not on a line: 0.57 is midway between the lines at 0.5 and 0.64, and
  // its half-height of 0.065 stays just under half that gap.
  o.push_back(EllipseShape{b.at(0.56f, 0.57f), {0.09f * r.width(), 0.065f * r.height()}, ink, {}});
}

void icon_voice(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  // A very thick line serves as the band; in a square icon its 0.26 thickness equals the diameter
  // of the dot on it.
  line(o, b.at(0.1f, 0.7f), b.at(0.9f, 0.7f), 0.26f * r.height(), ink_at(ink, 70));
  dot(o, b.at(0.42f, 0.7f), 0.13f * r.width(), ink);
  open(o, {b.at(0.54f, 0.7f), b.at(0.54f, 0.16f), b.at(0.76f, 0.3f)}, w, ink);
}

void turn_arrow(Shapes& o, Rect r, Color32 ink, bool redo) {
  float w = icon_stroke_width(r), W = r.width();
  Box b{r};
  // The undo arrow is the mirror image of the redo arrow about the vertical centre line.
  auto X = [redo](float x) { return redo ? x : 1.0f - x; };
  open(o, {b.at(X(0.66f), 0.22f), b.at(X(0.82f), 0.38f), b.at(X(0.66f), 0.54f)}, w, ink);
  line(o, b.at(X(0.82f), 0.38f), b.at(X(0.4f), 0.38f), w, ink);
  // The half circle bulges left and joins the two horizontal lines: 0.58 - 0.2 = 0.38 is the
  // shaft, 0.58 + 0.2 = 0.78 the tail.
  std::vector<Vec2> half = arc(b.at(X(0.4f), 0.58f), 0.2f * W, kPi / 2, 3 * kPi / 2);
  if (!redo) {
    Vec2 c = b.at(X(0.4f), 0.58f);
    // X moved only the arc's centre, and its angles still bulge left, so the points are reflected
    // about that centre. For undo the centre is at 0.6, and the outermost point goes from 0.4 to
    // 0.8.
    for (Vec2& p : half) p.x = 2 * c.x - p.x;
  }
  open(o, std::move(half), w, ink);
  line(o, b.at(X(0.4f), 0.78f), b.at(X(0.62f), 0.78f), w, ink);
}

void icon_undo(Shapes& o, Rect r, Color32 ink) { turn_arrow(o, r, ink, false); }
void icon_redo(Shapes& o, Rect r, Color32 ink) { turn_arrow(o, r, ink, true); }

void icon_eraser(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  closed(o, {b.at(0.56f, 0.1f), b.at(0.88f, 0.42f), b.at(0.46f, 0.84f), b.at(0.14f, 0.52f)}, w, ink);
  // Both ends lie on the long edges of the tilted block, which keeps this seam parallel to its
  // short sides.
  line(o, b.at(0.36f, 0.3f), b.at(0.68f, 0.62f), w, ink);
  line(o, b.at(0.3f, 0.88f), b.at(0.88f, 0.88f), w, ink);
}

void icon_pencil(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  closed(o, {b.at(0.7f, 0.12f), b.at(0.88f, 0.3f), b.at(0.36f, 0.82f), b.at(0.12f, 0.88f), b.at(0.18f, 0.64f)}, w, ink);
  line(o, b.at(0.58f, 0.24f), b.at(0.76f, 0.42f), w, ink);
  // Joins the two corners where the shaft narrows, setting the tip at (0.12, 0.88) apart.
  line(o, b.at(0.18f, 0.64f), b.at(0.36f, 0.82f), w, ink);
}

void icon_to_end(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  line(o, b.at(0.72f, 0.22f), b.at(0.72f, 0.78f), w, ink);
  open(o, {b.at(0.28f, 0.22f), b.at(0.56f, 0.5f), b.at(0.28f, 0.78f)}, w, ink);
}

// Mirror image of icon_to_end, each x replaced by 1 - x (the tip at 0.56 becomes 0.44); change the
// two together.
void icon_to_start(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  line(o, b.at(0.28f, 0.22f), b.at(0.28f, 0.78f), w, ink);
  open(o, {b.at(0.72f, 0.22f), b.at(0.44f, 0.5f), b.at(0.72f, 0.78f)}, w, ink);
}

void icon_next(Shapes& o, Rect r, Color32 ink) {
  Box b{r};
  open(o, {b.at(0.4f, 0.22f), b.at(0.66f, 0.5f), b.at(0.4f, 0.78f)}, icon_stroke_width(r), ink);
}

void icon_previous(Shapes& o, Rect r, Color32 ink) {
  Box b{r};
  open(o, {b.at(0.6f, 0.22f), b.at(0.34f, 0.5f), b.at(0.6f, 0.78f)}, icon_stroke_width(r), ink);
}

void icon_hairpin(Shapes& o, Rect r, Color32 ink) {
  Box b{r};
  open(o, {b.at(0.88f, 0.26f), b.at(0.12f, 0.5f), b.at(0.88f, 0.74f)}, icon_stroke_width(r), ink);
}

void icon_history(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  // The hands below bend at (0.5, 0.5), the ring's centre.
  ring(o, r.center(), 0.36f * r.width(), w, ink);
  open(o, {b.at(0.5f, 0.3f), b.at(0.5f, 0.5f), b.at(0.64f, 0.6f)}, w, ink);
}

void icon_caret_down(Shapes& o, Rect r, Color32 ink) {
  Box b{r};
  open(o, {b.at(0.3f, 0.4f), b.at(0.5f, 0.62f), b.at(0.7f, 0.4f)}, icon_stroke_width(r), ink);
}

void icon_bar_fixer(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  dot(o, b.at(0.24f, 0.78f), 0.13f * r.width(), ink);
  line(o, b.at(0.36f, 0.78f), b.at(0.36f, 0.12f), w, ink);
  std::vector<Vec2> jaw;
  for (int k = 0; k <= 14; ++k) {
    // Fifteen points sweep from -10 to 250 degrees, leaving a 100-degree mouth centred on 300
    // degrees, which faces up and to the right because y grows downwards.
    float a = (-10.0f + 260.0f * float(k) / 14.0f) * kPi / 180.0f;
    jaw.push_back(b.at(0.77f + 0.15f * std::cos(a), 0.34f + 0.15f * std::sin(a)));
  }
  open(o, std::move(jaw), w, ink);
  // The handle starts on the jaw's circle at 120 degrees, directly opposite the mouth: 0.77 -
  // 0.075 = 0.695 and 0.34 + 0.13 = 0.47. Moving or resizing the jaw means working this point out
  // again.
  line(o, b.at(0.695f, 0.4705f), b.at(0.53f, 0.88f), 1.5f * w, ink);
}

void icon_barre_key(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  for (float y : {0.22f, 0.41f, 0.59f, 0.78f}) line(o, b.at(0.1f, y), b.at(0.9f, y), 0.75f * w, ink_at(ink, 150));
  Vec2 a = b.at(0.36f, 0.1f), z = b.at(0.6f, 0.9f);
  // A radius of half the bar's width rounds its ends fully; it is taken from the mapped points, so
  // it is already in drawing units.
  rect_filled(o, a, z, (z.x - a.x) / 2, ink);
}

void icon_magic_pen(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  line(o, b.at(0.14f, 0.86f), b.at(0.58f, 0.42f), 1.5f * w, ink);
  // This and the following lines pair up into three plus signs, one with arms of 0.15 and two with
  // arms of 0.08.
  line(o, b.at(0.59f, 0.26f), b.at(0.89f, 0.26f), w, ink);
  line(o, b.at(0.74f, 0.11f), b.at(0.74f, 0.41f), w, ink);
  line(o, b.at(0.2f, 0.24f), b.at(0.36f, 0.24f), w, ink);
  line(o, b.at(0.28f, 0.16f), b.at(0.28f, 0.32f), w, ink);
  line(o, b.at(0.72f, 0.7f), b.at(0.88f, 0.7f), w, ink);
  line(o, b.at(0.8f, 0.62f), b.at(0.8f, 0.78f), w, ink);
}

void icon_highlighter(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  closed(o, {b.at(0.64f, 0.1f), b.at(0.86f, 0.32f), b.at(0.5f, 0.68f), b.at(0.28f, 0.46f)}, w, ink);
  // The nib starts and ends on two corners of the body, so it can stay an open path and still look
  // closed.
  open(o, {b.at(0.28f, 0.46f), b.at(0.2f, 0.66f), b.at(0.34f, 0.74f), b.at(0.5f, 0.68f)}, w, ink);
  line(o, b.at(0.12f, 0.88f), b.at(0.88f, 0.88f), 1.6f * w, ink_at(ink, 170));
}

// Draws a page with its top right corner folded, as one open path: round the outline, back along
// the diagonal cut, then along the flap's two inner edges. The fold is 0.36 of the shorter side,
// so a page 0.52 by 0.76 gets about 0.19. Needs x0 < x1 and y0 < y1, as fractions of r.
void sheet(Shapes& o, Rect r, Stroke s, float x0, float x1, float y0, float y1) {
  Box b{r};
  float f = 0.36f * std::min(x1 - x0, y1 - y0);
  o.push_back(PathShape{{b.at(x1 - f, y0), b.at(x0, y0), b.at(x0, y1), b.at(x1, y1), b.at(x1, y0 + f), b.at(x1 - f, y0),
                         b.at(x1 - f, y0 + f), b.at(x1, y0 + f)},
                        false,
                        kTransparent,
                        s});
}

void icon_page_facing(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  sheet(o, r, {w, ink}, 0.08f, 0.46f, 0.2f, 0.8f);
  sheet(o, r, {w, ink}, 0.54f, 0.92f, 0.2f, 0.8f);
  line(o, b.at(0.18f, 0.62f), b.at(0.36f, 0.62f), w, ink);
  line(o, b.at(0.64f, 0.62f), b.at(0.82f, 0.62f), w, ink);
}

void icon_page_single(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  sheet(o, r, {w, ink}, 0.24f, 0.76f, 0.12f, 0.88f);
  line(o, b.at(0.38f, 0.52f), b.at(0.62f, 0.52f), w, ink);
  line(o, b.at(0.38f, 0.7f), b.at(0.62f, 0.7f), w, ink);
}

void icon_hand(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  rect(o, b.at(0.26f, 0.5f), b.at(0.8f, 0.9f), 0.12f * r.width(), w, ink);
  // Entries pair up by index: a finger's x and the height its tip reaches, starting from the
  // palm's top edge at 0.5.
  const float xs[4] = {0.33f, 0.46f, 0.6f, 0.73f}, tops[4] = {0.22f, 0.12f, 0.14f, 0.24f};
  for (int i = 0; i < 4; ++i) line(o, b.at(xs[i], 0.5f), b.at(xs[i], tops[i]), 1.5f * w, ink);
  line(o, b.at(0.26f, 0.72f), b.at(0.12f, 0.54f), 1.5f * w, ink);
}

void icon_lock(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  rect(o, b.at(0.22f, 0.46f), b.at(0.78f, 0.88f), 2, w, ink);
  // With y downwards, the angles from pi to 2 pi give the upper half circle, whose ends rest on
  // the body's top edge at x = 0.33 and 0.67.
  open(o, arc(b.at(0.5f, 0.46f), 0.17f * r.width(), kPi, 2 * kPi), w, ink);
}

void icon_slur(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  std::vector<Vec2> pts;
  for (int k = 0; k <= 16; ++k) {
    float t = float(k) / 16.0f;
    // The sine is subtracted so that the curve arches upwards: y is 0.62 at both ends and 0.26 in
    // the middle, at t = 0.5.
    pts.push_back(b.at(0.12f + 0.76f * t, 0.62f - 0.36f * std::sin(kPi * t)));
  }
  open(o, std::move(pts), w, ink);
  dot(o, b.at(0.16f, 0.74f), 0.07f * r.width(), ink);
  dot(o, b.at(0.84f, 0.74f), 0.07f * r.width(), ink);
}

void icon_text(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  // The crossbar and its two serifs are a single path; the stem then starts from the bar's middle.
  open(o, {b.at(0.18f, 0.32f), b.at(0.18f, 0.18f), b.at(0.82f, 0.18f), b.at(0.82f, 0.32f)}, w, ink);
  line(o, b.at(0.5f, 0.18f), b.at(0.5f, 0.84f), w, ink);
  line(o, b.at(0.36f, 0.84f), b.at(0.64f, 0.84f), w, ink);
}

}  // namespace client::theme
