/*
 * Draws a touch or harmony mark as strokes and texts around a point, with every measure a multiple
 * of the size s. layout() picks the helper for the kind of mark, and the helpers append to one
 * shared GuideLayout. hit() lays the mark out again around zero and uses its bounds, so the hit
 * box follows changes to the drawing.
 */
#include "shared/src/piano_interactive/piano_interactive.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "base/src/utf8.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"

namespace shared::piano_interactive {

using namespace piano_keyboard;

namespace {

constexpr float kPi = 3.14159265358979f;

// An estimate of 0.6 of the size per character. It counts Unicode scalars, not bytes: "cant." at
// size 11 is 33 wide.
float text_width(std::string_view t, float size) {
  return static_cast<float>(base::utf8_scalar_count(t)) * size * 0.6f;
}

// Runs from the left end to the right one. As y grows downwards, a sigma of 1 bulges down and -1
// bulges up.
void half_arc(GuideLayout& out, float cx, float cy, float rx, float ry, float sigma, float w) {
  violin_guide::GuideStroke s{{}, w, false};
  for (int i = 0; i <= 12; ++i) {
    const float phi = kPi * (1 - static_cast<float>(i) / 12);
    s.points.push_back({cx + rx * std::cos(phi), cy + sigma * ry * std::sin(phi)});
  }
  out.strokes.push_back(std::move(s));
}

void ring(GuideLayout& out, float cx, float cy, float r, float w) {
  violin_guide::GuideStroke s{{}, w, false};
  for (int i = 0; i <= 20; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 20;
    s.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  out.strokes.push_back(std::move(s));
}

void touch_layout(GuideLayout& out, TouchMark m, float x, float y, float s) {
  const float w = 0.08f * s;
  switch (m) {
    case TouchMark::ArmDrop: wedge(out, {x, y}, 0.35f * s, 0.7f * s, w); break;
    case TouchMark::WristLift: {
      half_arc(out, x, y + 0.2f * s, 0.4f * s, 0.5f * s, -1, w);
      // The right end of the arc above, where the arrow tip has to sit; these offsets repeat the
      // arc's own.
      const float ex = x + 0.4f * s, ey = y + 0.2f * s;
      out.strokes.push_back({{{ex - 0.12f * s, ey - 0.2f * s}, {ex, ey}, {ex + 0.12f * s, ey - 0.2f * s}}, w, false});
      break;
    }
    case TouchMark::DropRoll:
      wedge(out, {x - 0.25f * s, y - 0.2f * s}, 0.18f * s, 0.36f * s, w);
      half_arc(out, x, y + 0.1f * s, 0.42f * s, 0.25f * s, 1, w);
      break;
    case TouchMark::Cantabile: {
      const float a = 0.12f * s + text_width("cant.", 0.55f * s) / 2;
      const float t = y - 0.35f * s, b = y + 0.35f * s;
      out.strokes.push_back({{{x - a, t}, {x + a, t}, {x + a, b}, {x - a, b}, {x - a, t}}, w, false});
      out.texts.push_back({"cant.", {x, y}, 0.55f * s});
      break;
    }
  }
}

void harmony_layout(GuideLayout& out, const HarmonyMark& h, float x, float y, float s) {
  const std::string numeral = numeral_text(h.numeral);
  const float n = text_width(numeral, 0.8f * s);
  const bool column = h.figure.has_value() || h.numeral == Numeral::V7;
  const bool voice = h.voice != VoiceBalance::None;
  // The widths reserved here have to equal what the pen advances below, or the mark is off centre:
  // 0.08 + 0.3 for the figure column, 0.08 + 0.6 for the voice ring. At s = 20 they add 7.6 and
  // 13.6.
  const float total = n + (column ? 0.38f * s : 0) + (voice ? 0.68f * s : 0);
  float pen = x - total / 2;
  const float numeral_x = pen + n / 2;
  out.texts.push_back({numeral, {numeral_x, y}, 0.8f * s});
  pen += n;
  if (column) {
    pen += 0.08f * s;
    const float cx = pen + 0.15f * s;
    // A V7 without a figure shows a lone 7; a given figure takes its place.
    const auto [upper, lower] = h.figure ? figure_digits(*h.figure) : std::pair<std::string, std::string>{"7", ""};
    out.texts.push_back({upper, {cx, y - 0.25f * s}, 0.5f * s});
    if (!lower.empty()) out.texts.push_back({lower, {cx, y + 0.25f * s}, 0.5f * s});
    pen += 0.3f * s;
  }
  if (voice) {
    pen += 0.08f * s;
    const float cx = pen + 0.3f * s;
    ring(out, cx, y, 0.3f * s, 0.06f * s);
    out.texts.push_back({std::string(label(h.voice)), {cx, y}, 0.39f * s});
  }
  if (h.figure == Figure::Cad64) out.texts.push_back({"cad.", {numeral_x, y + 0.72f * s}, 0.5f * s});
}

}  // namespace

// Eight level strokes fill the triangle, each as wide as the triangle at the middle of its strip:
// 15/16 of the full width at the top, 1/16 at the bottom. Each is 1.15 strips thick, so neighbours
// overlap and leave no gaps.
void wedge(GuideLayout& out, std::array<float, 2> c, float a, float h, float w) {
  const float t = c[1] - h / 2, g = h / 8;
  for (int i = 0; i < 8; ++i) {
    const float half = a * static_cast<float>(15 - 2 * i) / 16;
    const float y = t + g * (static_cast<float>(i) + 0.5f);
    out.strokes.push_back({{{c[0] - half, y}, {c[0] + half, y}}, 1.15f * g, false});
  }
  out.strokes.push_back({{{c[0] - a, t}, {c[0] + a, t}, {c[0], t + h}, {c[0] - a, t}}, w, false});
}

GuideLayout layout(const PianoMark& mark, std::array<float, 2> origin, float s) {
  if (!(std::isfinite(s) && s > 0)) s = 20;
  GuideLayout out;
  if (const auto* t = std::get_if<Touch>(&mark))
    touch_layout(out, t->mark, origin[0], origin[1], s);
  else
    harmony_layout(out, std::get<Harmony>(mark).mark, origin[0], origin[1], s);
  return out;
}

bool hit(const PianoMark& mark, std::array<float, 2> centre, float s, std::array<float, 2> p) {
  const auto b = layout(mark, {0, 0}, s).bounds();
  // The larger reach counts for both sides, so the box is symmetric: a mark reaching 5 left and 8
  // right is hit up to 8 either way.
  const float ex = std::max(std::fabs(b[0]), std::fabs(b[2])), ey = std::max(std::fabs(b[1]), std::fabs(b[3]));
  return std::fabs(p[0] - centre[0]) <= ex && std::fabs(p[1] - centre[1]) <= ey;
}

}  // namespace shared::piano_interactive
