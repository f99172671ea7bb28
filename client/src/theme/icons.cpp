/*
 * Builds small pictures out of strokes and dots, lists them by name, and paints a round button
 * around one of them. A painter keeps no state: it derives its sizes from the box it is given and
 * appends to the caller's list, so painters can run in any order and share a list. The button
 * reserves its place first, because the response gives both the rectangle to paint in and the
 * hover state that picks the colours, then lets the painter fill a list of its own.
 */
#include "client/src/theme/icons.hpp"

#include <algorithm>
#include <cmath>

#include "imgui.h"

#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icon_parts.hpp"
#include "client/src/theme/item.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/theme/tool_icons.hpp"

namespace client::theme {

using namespace icon_parts;


// Between 15 and 22.5 points wide the stroke grows with the box (20 gives 1.6); outside that range
// it stays at a limit. Painters pass the whole box, not the inset one, so icons with different
// margins get equal strokes.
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
  // The handle starts and ends at height 0.2, on the lid's line, so the open path needs no closing
  // stroke.
  open(o, {b.at(0.34f, 0.2f), b.at(0.36f, 0), b.at(0.64f, 0), b.at(0.66f, 0.2f)}, w, ink);
  open(o, {b.at(0.06f, 0.2f), b.at(0.168f, 1), b.at(0.832f, 1), b.at(0.94f, 0.2f)}, w, ink);
  for (float x : {0.42f, 0.58f}) line(o, b.at(x, 0.4f), b.at(x, 0.9f), 0.8f * w, ink_at(ink, 190));
}

void icon_folder(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b = Box{r}.inset(0.14f);
  rect(o, b.at(0, 0.22f), b.at(1, 1), 2.5f, w, ink);
  // The tab's ends rest on the rectangle's top edge at 0.22, which closes the outline.
  open(o, {b.at(0, 0.22f), b.at(0.14f, 0), b.at(0.48f, 0), b.at(0.58f, 0.22f)}, w, ink);
}

void icon_person(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r), W = r.width();
  Vec2 c = r.center();
  ring(o, {c.x, c.y - 0.17f * W}, 0.14f * W, w, ink);
  // Y grows downward, so the angles from pi to 2 pi pass over the top: the shoulders peak 0.08 W
  // below the centre, clear of the head, which ends 0.03 W above it.
  open(o, arc({c.x, c.y + 0.36f * W}, 0.28f * W, kPi, 2 * kPi), w, ink);
}

void icon_speech(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b = Box{r}.inset(0.14f);
  rect(o, b.at(0, 0), b.at(1, 0.78f), 0.22f * b.W(), w, ink);
  // The tail leaves and rejoins the bubble's lower edge at 0.78, with its tip on the bottom of the
  // inset box.
  open(o, {b.at(0.24f, 0.78f), b.at(0.24f, 1), b.at(0.5f, 0.78f)}, w, ink);
}

void icon_audition(Shapes& o, Rect r, Color32 ink) {
  Box b = Box{r}.inset(0.1f);
  float iw = b.W(), ih = b.r.height();
  Stroke s{1.1f, ink};
  Rect i = b.r;
  // The four sides run corner to corner in one direction, and the dash pattern starts afresh on
  // each. Lengths come from the width on the vertical sides too, so the dashes match.
  dashed_line(o, i.min, {i.max.x, i.min.y}, 0.14f * iw, 0.1f * iw, s);
  dashed_line(o, {i.max.x, i.min.y}, i.max, 0.14f * iw, 0.1f * iw, s);
  dashed_line(o, i.max, {i.min.x, i.max.y}, 0.14f * iw, 0.1f * iw, s);
  dashed_line(o, {i.min.x, i.max.y}, i.min, 0.14f * iw, 0.1f * iw, s);
  Vec2 c = i.center();
  float y = c.y + 0.12f * ih;
  line(o, {i.min.x + 0.12f * iw, y}, {i.min.x + 0.88f * iw, y}, 1.1f, ink);
  // The same 0.12 `ih` drop as `y` keeps the ring centred on the horizontal line; change both
  // together.
  Vec2 p{c.x + 0.08f * iw, c.y + 0.12f * ih};
  ring(o, p, 0.17f * iw, 1.4f, ink);
  dot(o, p, 0.06f * iw, ink);
}

void icon_fretboard(Shapes& o, Rect r, Color32 ink) {
  Box b = Box{r}.inset(0.08f);
  Rect i = b.r;
  float iw = i.width(), ih = i.height();
  // Half of the 2.2 stroke is 1.1, so a drop of 1.2 keeps the nut inside the box. The last fret
  // and the outer strings are pulled in for the same reason.
  float nut = i.min.y + 1.2f;
  line(o, {i.min.x, nut}, {i.max.x, nut}, 2.2f, ink);
  float frets[3] = {i.min.y + 0.42f * ih, i.min.y + 0.72f * ih, i.max.y - 0.6f};
  for (float y : frets) line(o, {i.min.x, y}, {i.max.x, y}, 0.9f, ink_at(ink, 210));
  float xs[4] = {i.min.x + 0.8f, i.min.x + 0.36f * iw, i.min.x + 0.64f * iw, i.max.x - 0.8f};
  for (float x : xs) line(o, {x, nut}, {x, frets[2]}, 0.9f, ink_at(ink, 180));
  float dr = std::clamp(0.12f * iw, 1.1f, 1.5f);
  // Each dot sits on an inner string, halfway between two bars: this one between the nut and the
  // first fret, the next between the first and second frets. The string fractions 0.64 and 0.36
  // must match those in `xs`.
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
  // The weight lies 62% of the way up the arm, at about (0.65, 0.39) in box fractions, and follows
  // if either end moves.
  dot(o, a + (z - a) * 0.62f, 0.07f * b.W(), ink);
}

void icon_music_room(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b{r};
  open(o, {b.at(0.04f, 0.5f), b.at(0.5f, 0.08f), b.at(0.96f, 0.5f)}, w, ink);
  rect(o, b.at(0.16f, 0.42f), b.at(0.84f, 0.94f), 1.5f, w, ink);
  dot(o, b.at(0.44f, 0.8f), 0.09f * b.W(), ink);
  // The note's head reaches from 0.35 to 0.53 across, so a stem at 0.521 overlaps its right edge
  // and leaves no gap.
  line(o, b.at(0.521f, 0.8f), b.at(0.521f, 0.52f), w, ink);
  line(o, b.at(0.521f, 0.52f), b.at(0.66f, 0.62f), w, ink);
}

void icon_masking_tape(Shapes& o, Rect r, Color32 ink) {
  Box b = Box{r}.inset(0.08f);
  Vec2 c = b.r.center();
  float h = 0.5f * b.W(), t = 0.2f * b.r.height();
  Vec2 a0 = c + Vec2{-0.92f * h, 0.39f * h}, a1 = c + Vec2{0.92f * h, -0.39f * h};
  // (0.39, 0.92) is perpendicular to the strip's direction (0.92, -0.39) and nearly of unit
  // length, so `n` is half the strip's thickness, measured square to its long edges.
  Vec2 n{0.39f * t, 0.92f * t};
  closed(o, {a0 - n, a1 - n, a1 + n, a0 + n}, 1.3f, ink);
  for (float k : {-0.62f, 0.62f}) {
    // The strip is symmetric about `c`, so a negative `k` gives the matching point on the side of
    // `a0`.
    Vec2 p = c + (a1 - c) * k;
    line(o, p - n, p + n, 1.0f, ink);
  }
}

void icon_metric_ruler(Shapes& o, Rect r, Color32 ink) {
  Box b = Box{r}.inset(0.1f);
  float ih = b.r.height();
  line(o, b.at(0, 0.72f), b.at(1, 0.72f), 1.2f, ink);
  for (float x : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    // Exact comparison holds here because `x` takes the very same literals from the loop's list.
    bool long_tick = x == 0.0f || x == 0.5f || x == 1.0f;
    Vec2 base = b.at(x, 0.72f);
    line(o, base, {base.x, base.y - (long_tick ? 0.62f : 0.32f) * ih}, long_tick ? 1.5f : 0.9f, ink);
  }
}

void icon_gear(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r), R = r.width() / 2;
  Vec2 c = r.center();
  std::vector<Vec2> pts;
  // One tooth as four points, angle offset and radius paired by index: root, tip, tip, root.
  const float off[4] = {-0.27f, -0.17f, 0.17f, 0.27f}, rad[4] = {0.66f, 0.95f, 0.95f, 0.66f};
  // Teeth stand 0.785 radians apart and span 0.54, which leaves a valley of about 0.245 bridged by
  // a straight segment. The offsets must stay below half the spacing, or neighbouring teeth would
  // cross.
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
  // On the diagonal the ring's edge lies about 0.158 W from the box centre on each axis (0.3 ×
  // 0.707 - 0.054), so a handle starting at 0.15 W meets it.
  line(o, c + Vec2{0.15f * W, 0.15f * W}, c + Vec2{0.375f * W, 0.375f * W}, w, ink);
}

void icon_list(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b = Box{r}.inset(0.18f);
  for (float y : {0.15f, 0.5f, 0.85f}) {
    // The stroke width serves as the radius, so a bullet is twice as thick as its line.
    dot(o, b.at(0.08f, y), w, ink);
    line(o, b.at(0.3f, y), b.at(1, y), w, ink);
  }
}

void icon_page(Shapes& o, Rect r, Color32 ink) {
  float w = icon_stroke_width(r);
  Box b = Box{r}.inset(0.18f);
  closed(o, {b.at(0, 0), b.at(0.66f, 0), b.at(1, 0.34f), b.at(1, 1), b.at(0, 1)}, w, ink);
  // The fold joins the two ends of the cut corner, so its 0.66 and 0.34 must agree with the
  // outline's.
  open(o, {b.at(0.66f, 0), b.at(0.66f, 0.34f), b.at(1, 0.34f)}, w, ink);
}

void icon_room(Shapes& o, Rect r, Color32 ink) {
  float W = r.width();
  Vec2 c = r.center();
  dot(o, c, 0.08f * W, ink);
  ring(o, c, 0.24f * W, 1.4f, ink_at(ink, 200));
  ring(o, c, 0.41f * W, 1.2f, ink_at(ink, 110));
}

void paint_chevron(Shapes& o, bool up, Color32 ink, float x, float y) {
  // The sign mirrors the offsets around `y`: pointing down, the tip is at y + 2 and the ends at y
  // - 1.5; pointing up, y - 2 and y + 1.5. The size is fixed at 7 points wide.
  float s = up ? -1.0f : 1.0f;
  open(o, {{x - 3.5f, y - 1.5f * s}, {x, y + 2.0f * s}, {x + 3.5f, y - 1.5f * s}}, 1.4f, ink);
}

const std::vector<NamedIcon>& all_icons() {
  // Filled on the first call and kept for the program's life, so the returned reference stays
  // valid.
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

// The round icon button: a disc the size asked for, its outline, and the icon inside it.
Response icon_button_sized(theme::IconPainter icon, theme::Color32 ink, float size) {
  // The id comes from the painter's address and the current id stack, so two buttons with the same
  // icon in one window need different ids pushed around them.
  Response r = allocate_item(ImGui::GetID(reinterpret_cast<const void*>(icon)), {size, size});
  // The `_h` colours apply while hovered. The resting icon has no entry because the caller's `ink`
  // supplies it.
  struct Look {
    theme::Color32 fill, fill_h, out, out_h, icon_h;
  };
  Look l;
  switch (theme::active_theme()) {
    case theme::AppTheme::DarkRosewood:
      l = {theme::rgb(20, 17, 16), theme::rgb(20, 17, 16), theme::rgb(46, 39, 33), theme::rgb(90, 74, 56), theme::rgb(232, 182, 101)};
      break;
    case theme::AppTheme::IvoryWhite:
      l = {theme::rgb(255, 255, 255), theme::rgb(234, 234, 237), theme::rgb(210, 210, 215), theme::rgb(86, 86, 90), theme::rgb(86, 86, 90)};
      break;
    case theme::AppTheme::Nocturn:
      l = {theme::rgb(248, 251, 255), theme::rgb(232, 240, 248), theme::rgb(204, 218, 234), theme::rgb(28, 105, 196), theme::rgb(28, 105, 196)};
      break;
    // Covers every theme not named above, so `l` is always assigned before it is read.
    default:
      l = {theme::rgb(250, 245, 237), theme::rgb(239, 230, 216), theme::rgb(216, 200, 176), theme::rgb(148, 85, 23), theme::rgb(148, 85, 23)};
      break;
  }
  // A corner radius of half the side turns the square into a disc.
  theme::paint(theme::dl(), theme::RectShape{r.rect, size / 2, r.hovered ? l.fill_h : l.fill, {}});
  theme::paint(theme::dl(), theme::RectShape{r.rect, size / 2, theme::kTransparent, {1, r.hovered ? l.out_h : l.out}});
  theme::Shapes s;
  icon(s, r.rect.shrink(0.29f * size), r.hovered ? l.icon_h : ink);
  theme::paint(theme::dl(), s);
  // The toolkit resets the cursor shape each frame, so it is requested again for as long as the
  // hover lasts.
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return r;
}

}  // namespace client::theme
