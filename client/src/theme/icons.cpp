#include "client/src/theme/icons.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/theme/paint.hpp"

namespace client::theme {

namespace {

constexpr float kPi = 3.14159265358979f;

// Box fractions -> points.
struct Box {
  Rect r;
  Vec2 at(float x, float y) const { return {r.min.x + x * r.width(), r.min.y + y * r.height()}; }
  float W() const { return r.width(); }
  Box inset(float k) const {
    float d = k * r.width();
    return {r.shrink(d)};
  }
};

Color32 ink_at(Color32 ink, float k) { return scale_linear(opaque(ink), k / 255.0f); }

void line(Shapes& o, Vec2 a, Vec2 b, float w, Color32 c) { o.emplace_back(LineShape{a, b, {w, c}}); }
void open(Shapes& o, std::vector<Vec2> pts, float w, Color32 c) {
  o.push_back(PathShape{std::move(pts), false, kTransparent, {w, c}});
}
void closed(Shapes& o, std::vector<Vec2> pts, float w, Color32 c) {
  o.push_back(PathShape{std::move(pts), true, kTransparent, {w, c}});
}
void filled(Shapes& o, std::vector<Vec2> pts, Color32 c) { o.push_back(PathShape{std::move(pts), true, c, {}}); }
void ring(Shapes& o, Vec2 c, float r, float w, Color32 col) { o.push_back(CircleShape{c, r, kTransparent, {w, col}}); }
void dot(Shapes& o, Vec2 c, float r, Color32 col) { o.push_back(CircleShape{c, r, col, {}}); }
void rect(Shapes& o, Vec2 a, Vec2 b, float rounding, float w, Color32 c) {
  o.push_back(RectShape{{a, b}, rounding, kTransparent, {w, c}});
}
void rect_filled(Shapes& o, Vec2 a, Vec2 b, float rounding, Color32 c) {
  o.push_back(RectShape{{a, b}, rounding, c, {}});
}

}  // namespace

float icon_stroke_width(Rect box) { return std::clamp(0.08f * box.width(), 1.2f, 1.8f); }

void icon_close(Shapes& o, Rect r, Color32 ink) {
  Rect i = r.shrink(0.32f * r.width());
  line(o, i.min, i.max, 1.4f, ink);
  line(o, {i.max.x, i.min.y}, {i.min.x, i.max.y}, 1.4f, ink);
}

void icon_trash(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b = Box{r}.inset(0.2f);
  line(o, b.at(0, 0.2f), b.at(1, 0.2f), w, ink);
  open(o, {b.at(0.34f, 0.2f), b.at(0.36f, 0), b.at(0.64f, 0), b.at(0.66f, 0.2f)}, w, ink);
  open(o, {b.at(0.06f, 0.2f), b.at(0.168f, 1), b.at(0.832f, 1), b.at(0.94f, 0.2f)}, w, ink);
  for (float x : {0.42f, 0.58f}) line(o, b.at(x, 0.4f), b.at(x, 0.9f), 0.8f * w, ink_at(ink, 190));
}

void icon_folder(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b = Box{r}.inset(0.14f);
  rect(o, b.at(0, 0.22f), b.at(1, 1), 2.5f, w, ink);
  open(o, {b.at(0, 0.22f), b.at(0.14f, 0), b.at(0.48f, 0), b.at(0.58f, 0.22f)}, w, ink);
}

void icon_person(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r), W = r.width();
  Vec2 c = r.center();
  ring(o, {c.x, c.y - 0.17f * W}, 0.14f * W, w, ink);
  open(o, arc({c.x, c.y + 0.36f * W}, 0.28f * W, kPi, 2 * kPi), w, ink);
}

void icon_speech(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b = Box{r}.inset(0.14f);
  rect(o, b.at(0, 0), b.at(1, 0.78f), 0.22f * b.W(), w, ink);
  open(o, {b.at(0.24f, 0.78f), b.at(0.24f, 1), b.at(0.5f, 0.78f)}, w, ink);
}

void icon_audition(Shapes& o, Rect r, Color32 ink) {
  Box b = Box{r}.inset(0.1f);
  float iw = b.W(), ih = b.r.height();
  Stroke s{1.1f, ink};
  Rect i = b.r;
  dashed_line(o, i.min, {i.max.x, i.min.y}, 0.14f * iw, 0.1f * iw, s);
  dashed_line(o, {i.max.x, i.min.y}, i.max, 0.14f * iw, 0.1f * iw, s);
  dashed_line(o, i.max, {i.min.x, i.max.y}, 0.14f * iw, 0.1f * iw, s);
  dashed_line(o, {i.min.x, i.max.y}, i.min, 0.14f * iw, 0.1f * iw, s);
  Vec2 c = i.center();
  float y = c.y + 0.12f * ih;
  line(o, {i.min.x + 0.12f * iw, y}, {i.min.x + 0.88f * iw, y}, 1.1f, ink);
  Vec2 p{c.x + 0.08f * iw, c.y + 0.12f * ih};
  ring(o, p, 0.17f * iw, 1.4f, ink);
  dot(o, p, 0.06f * iw, ink);
}

void icon_fretboard(Shapes& o, Rect r, Color32 ink) {
  Box b = Box{r}.inset(0.08f);
  Rect i = b.r;
  float iw = i.width(), ih = i.height();
  float nut = i.min.y + 1.2f;
  line(o, {i.min.x, nut}, {i.max.x, nut}, 2.2f, ink);
  float frets[3] = {i.min.y + 0.42f * ih, i.min.y + 0.72f * ih, i.max.y - 0.6f};
  for (float y : frets) line(o, {i.min.x, y}, {i.max.x, y}, 0.9f, ink_at(ink, 210));
  float xs[4] = {i.min.x + 0.8f, i.min.x + 0.36f * iw, i.min.x + 0.64f * iw, i.max.x - 0.8f};
  for (float x : xs) line(o, {x, nut}, {x, frets[2]}, 0.9f, ink_at(ink, 180));
  float dr = std::clamp(0.12f * iw, 1.1f, 1.5f);
  dot(o, {i.min.x + 0.64f * iw, (nut + frets[0]) / 2}, dr, ink);
  dot(o, {i.min.x + 0.36f * iw, (frets[0] + frets[1]) / 2}, dr, ink);
}

void icon_metronome(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  closed(o, {b.at(0.38f, 0.08f), b.at(0.62f, 0.08f), b.at(0.84f, 0.92f), b.at(0.16f, 0.92f)}, w, ink);
  line(o, b.at(0.24f, 0.72f), b.at(0.76f, 0.72f), w, ink);
  Vec2 a = b.at(0.5f, 0.72f), z = b.at(0.74f, 0.18f);
  line(o, a, z, w, ink);
  dot(o, a + (z - a) * 0.62f, 0.07f * b.W(), ink);
}

void icon_music_room(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  open(o, {b.at(0.04f, 0.5f), b.at(0.5f, 0.08f), b.at(0.96f, 0.5f)}, w, ink);
  rect(o, b.at(0.16f, 0.42f), b.at(0.84f, 0.94f), 1.5f, w, ink);
  dot(o, b.at(0.44f, 0.8f), 0.09f * b.W(), ink);
  line(o, b.at(0.521f, 0.8f), b.at(0.521f, 0.52f), w, ink);
  line(o, b.at(0.521f, 0.52f), b.at(0.66f, 0.62f), w, ink);
}

void icon_masking_tape(Shapes& o, Rect r, Color32 ink) {
  Box b = Box{r}.inset(0.08f);
  Vec2 c = b.r.center();
  float h = 0.5f * b.W(), t = 0.2f * b.r.height();
  Vec2 a0 = c + Vec2{-0.92f * h, 0.39f * h}, a1 = c + Vec2{0.92f * h, -0.39f * h};
  Vec2 n{0.39f * t, 0.92f * t};
  closed(o, {a0 - n, a1 - n, a1 + n, a0 + n}, 1.3f, ink);
  for (float k : {-0.62f, 0.62f}) {
    Vec2 p = c + (a1 - c) * k;
    line(o, p - n, p + n, 1.0f, ink);
  }
}

void icon_metric_ruler(Shapes& o, Rect r, Color32 ink) {
  Box b = Box{r}.inset(0.1f);
  float ih = b.r.height();
  line(o, b.at(0, 0.72f), b.at(1, 0.72f), 1.2f, ink);
  for (float x : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    bool long_tick = x == 0.0f || x == 0.5f || x == 1.0f;
    Vec2 base = b.at(x, 0.72f);
    line(o, base, {base.x, base.y - (long_tick ? 0.62f : 0.32f) * ih}, long_tick ? 1.5f : 0.9f, ink);
  }
}

void icon_gear(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r), R = r.width() / 2;
  Vec2 c = r.center();
  std::vector<Vec2> pts;
  const float off[4] = {-0.27f, -0.17f, 0.17f, 0.27f}, rad[4] = {0.66f, 0.95f, 0.95f, 0.66f};
  for (int k = 0; k < 8; ++k) {
    float a = 2 * kPi * float(k) / 8.0f;
    for (int j = 0; j < 4; ++j)
      pts.push_back({c.x + rad[j] * R * std::cos(a + off[j]), c.y + rad[j] * R * std::sin(a + off[j])});
  }
  closed(o, std::move(pts), w, ink);
  ring(o, c, 0.27f * R, w, ink);
}

void icon_jump(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b = Box{r}.inset(0.28f);
  line(o, b.at(0, 1), b.at(1, 0), w, ink);
  open(o, {b.at(0.38f, 0), b.at(1, 0), b.at(1, 0.62f)}, w, ink);
}

void icon_lens(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r), W = r.width();
  Vec2 c = r.center();
  ring(o, {c.x - 0.054f * W, c.y - 0.054f * W}, 0.3f * W, w, ink);
  line(o, c + Vec2{0.15f * W, 0.15f * W}, c + Vec2{0.375f * W, 0.375f * W}, w, ink);
}

void icon_list(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b = Box{r}.inset(0.18f);
  for (float y : {0.15f, 0.5f, 0.85f}) {
    dot(o, b.at(0.08f, y), w, ink);
    line(o, b.at(0.3f, y), b.at(1, y), w, ink);
  }
}

void icon_page(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b = Box{r}.inset(0.18f);
  closed(o, {b.at(0, 0), b.at(0.66f, 0), b.at(1, 0.34f), b.at(1, 1), b.at(0, 1)}, w, ink);
  open(o, {b.at(0.66f, 0), b.at(0.66f, 0.34f), b.at(1, 0.34f)}, w, ink);
}

void icon_room(Shapes& o, Rect r, Color32 ink) {
  float W = r.width();
  Vec2 c = r.center();
  dot(o, c, 0.08f * W, ink);
  ring(o, c, 0.24f * W, 1.4f, ink_at(ink, 200));
  ring(o, c, 0.41f * W, 1.2f, ink_at(ink, 110));
}

void icon_audio(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r), W = r.width();
  Box b{r};
  closed(o,
         {b.at(0.12f, 0.4f), b.at(0.28f, 0.4f), b.at(0.48f, 0.22f), b.at(0.48f, 0.78f), b.at(0.28f, 0.6f),
          b.at(0.12f, 0.6f)},
         w, ink);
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
  line(o, b.at(0.5f, 0.66f), b.at(0.5f, 0.12f), w, ink);
  open(o, {b.at(0.34f, 0.28f), b.at(0.5f, 0.12f), b.at(0.66f, 0.28f)}, w, ink);
}

void icon_staff(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  for (float y : {0.22f, 0.36f, 0.5f, 0.64f, 0.78f}) line(o, b.at(0.08f, y), b.at(0.92f, y), 0.7f * w, ink);
  o.push_back(EllipseShape{b.at(0.56f, 0.57f), {0.09f * r.width(), 0.065f * r.height()}, ink, {}});
}

void icon_voice(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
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
  std::vector<Vec2> half = arc(b.at(X(0.4f), 0.58f), 0.2f * W, kPi / 2, 3 * kPi / 2);
  if (!redo) {
    Vec2 c = b.at(X(0.4f), 0.58f);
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
  line(o, b.at(0.36f, 0.3f), b.at(0.68f, 0.62f), w, ink);
  line(o, b.at(0.3f, 0.88f), b.at(0.88f, 0.88f), w, ink);
}

void icon_pencil(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  closed(o, {b.at(0.7f, 0.12f), b.at(0.88f, 0.3f), b.at(0.36f, 0.82f), b.at(0.12f, 0.88f), b.at(0.18f, 0.64f)}, w, ink);
  line(o, b.at(0.58f, 0.24f), b.at(0.76f, 0.42f), w, ink);
  line(o, b.at(0.18f, 0.64f), b.at(0.36f, 0.82f), w, ink);
}

void icon_to_end(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  line(o, b.at(0.72f, 0.22f), b.at(0.72f, 0.78f), w, ink);
  open(o, {b.at(0.28f, 0.22f), b.at(0.56f, 0.5f), b.at(0.28f, 0.78f)}, w, ink);
}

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
    float a = (-10.0f + 260.0f * float(k) / 14.0f) * kPi / 180.0f;
    jaw.push_back(b.at(0.77f + 0.15f * std::cos(a), 0.34f + 0.15f * std::sin(a)));
  }
  open(o, std::move(jaw), w, ink);
  line(o, b.at(0.695f, 0.4705f), b.at(0.53f, 0.88f), 1.5f * w, ink);
}

void icon_barre_key(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  for (float y : {0.22f, 0.41f, 0.59f, 0.78f}) line(o, b.at(0.1f, y), b.at(0.9f, y), 0.75f * w, ink_at(ink, 150));
  Vec2 a = b.at(0.36f, 0.1f), z = b.at(0.6f, 0.9f);
  rect_filled(o, a, z, (z.x - a.x) / 2, ink);
}

void icon_magic_pen(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  line(o, b.at(0.14f, 0.86f), b.at(0.58f, 0.42f), 1.5f * w, ink);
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
  open(o, {b.at(0.28f, 0.46f), b.at(0.2f, 0.66f), b.at(0.34f, 0.74f), b.at(0.5f, 0.68f)}, w, ink);
  line(o, b.at(0.12f, 0.88f), b.at(0.88f, 0.88f), 1.6f * w, ink_at(ink, 170));
}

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
  const float xs[4] = {0.33f, 0.46f, 0.6f, 0.73f}, tops[4] = {0.22f, 0.12f, 0.14f, 0.24f};
  for (int i = 0; i < 4; ++i) line(o, b.at(xs[i], 0.5f), b.at(xs[i], tops[i]), 1.5f * w, ink);
  line(o, b.at(0.26f, 0.72f), b.at(0.12f, 0.54f), 1.5f * w, ink);
}

void icon_lock(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  rect(o, b.at(0.22f, 0.46f), b.at(0.78f, 0.88f), 2, w, ink);
  open(o, arc(b.at(0.5f, 0.46f), 0.17f * r.width(), kPi, 2 * kPi), w, ink);
}

void icon_slur(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  std::vector<Vec2> pts;
  for (int k = 0; k <= 16; ++k) {
    float t = float(k) / 16.0f;
    pts.push_back(b.at(0.12f + 0.76f * t, 0.62f - 0.36f * std::sin(kPi * t)));
  }
  open(o, std::move(pts), w, ink);
  dot(o, b.at(0.16f, 0.74f), 0.07f * r.width(), ink);
  dot(o, b.at(0.84f, 0.74f), 0.07f * r.width(), ink);
}

void icon_text(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  open(o, {b.at(0.18f, 0.32f), b.at(0.18f, 0.18f), b.at(0.82f, 0.18f), b.at(0.82f, 0.32f)}, w, ink);
  line(o, b.at(0.5f, 0.18f), b.at(0.5f, 0.84f), w, ink);
  line(o, b.at(0.36f, 0.84f), b.at(0.64f, 0.84f), w, ink);
}

void paint_chevron(Shapes& o, bool up, Color32 ink, float x, float y) {
  float s = up ? -1.0f : 1.0f;
  open(o, {{x - 3.5f, y - 1.5f * s}, {x, y + 2.0f * s}, {x + 3.5f, y - 1.5f * s}}, 1.4f, ink);
}

const std::vector<NamedIcon>& all_icons() {
  static const std::vector<NamedIcon> icons = {
      {"close", icon_close},
      {"trash", icon_trash},
      {"folder", icon_folder},
      {"person", icon_person},
      {"speech", icon_speech},
      {"audition", icon_audition},
      {"fretboard", icon_fretboard},
      {"metronome", icon_metronome},
      {"music_room", icon_music_room},
      {"masking_tape", icon_masking_tape},
      {"metric_ruler", icon_metric_ruler},
      {"gear", icon_gear},
      {"jump", icon_jump},
      {"lens", icon_lens},
      {"list", icon_list},
      {"page", icon_page},
      {"room", icon_room},
      {"audio", icon_audio},
      {"minus", icon_minus},
      {"plus", icon_plus},
      {"mover", icon_mover},
      {"pause", icon_pause},
      {"play", icon_play},
      {"share", icon_share},
      {"staff", icon_staff},
      {"voice", icon_voice},
      {"undo", icon_undo},
      {"redo", icon_redo},
      {"eraser", icon_eraser},
      {"pencil", icon_pencil},
      {"to_end", icon_to_end},
      {"to_start", icon_to_start},
      {"next", icon_next},
      {"previous", icon_previous},
      {"hairpin", icon_hairpin},
      {"history", icon_history},
      {"caret_down", icon_caret_down},
      {"bar_fixer", icon_bar_fixer},
      {"barre_key", icon_barre_key},
      {"magic_pen", icon_magic_pen},
      {"highlighter", icon_highlighter},
      {"page_facing", icon_page_facing},
      {"page_single", icon_page_single},
      {"hand", icon_hand},
      {"lock", icon_lock},
      {"slur", icon_slur},
      {"text", icon_text},
  };
  return icons;
}

}  // namespace client::theme
