#include "client/src/theme/draw.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "client/src/theme/wood.hpp"
#include "platform/src/shell/layers.hpp"

namespace client::theme {

namespace {

// The opacity of the current scope (entrance motion fades whole blocks).
Color32 faded(Color32 c) {
  if (!ImGui::GetCurrentContext()) return c;
  float k = ImGui::GetStyle().Alpha;
  if (k >= 1.0f) return c;
  return {round_channel(c.r * k), round_channel(c.g * k), round_channel(c.b * k), round_channel(c.a * k)};
}

}  // namespace

uint32_t to_toolkit(Color32 c) {
  c = faded(c);
  if (c.a == 0) return 0;
  if (c.a == 255) return IM_COL32(c.r, c.g, c.b, 255);
  auto un = [&](uint8_t v) { return static_cast<uint32_t>(std::min(255, (v * 255 + c.a / 2) / c.a)); };
  return IM_COL32(un(c.r), un(c.g), un(c.b), c.a);
}

namespace {

uint32_t raw(Color32 c) {
  c = faded(c);
  return IM_COL32(c.r, c.g, c.b, c.a);
}

bool shape_adds_light(const Shape& s) {
  return std::visit(
      [](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, MeshShape>) {
          for (const auto& vx : v.vertices)
            if (adds_light(vx.color)) return true;
          return false;
        } else if constexpr (std::is_same_v<T, LineShape>) {
          return adds_light(v.stroke.color);
        } else if constexpr (std::is_same_v<T, ShadowShape> || std::is_same_v<T, TextShape>) {
          return adds_light(v.color);
        } else {
          return adds_light(v.fill) || adds_light(v.stroke.color);
        }
      },
      s);
}


// A soft shadow: the rounded rectangle grown by the spread, then rings fading out over the blur.
// The toolkit joins a thick line's segments by their mitre, which at a corner sharper than
// about 29° (a hairpin's tip) reaches several widths past the corner as a spike. Such a corner
// is cut square instead: the point gives way to two points half a width back along each side,
// whose corners are obtuse, so the line ends at the corner as a pen would draw it.
void blunt_sharp_corners(std::vector<ImVec2>& pts, float width, bool closed) {
  const std::size_t n = pts.size();
  if (n < 3 || !(width > 0)) return;
  constexpr float kMitreLimit = 4.0f;  // mitre length over half the width: 1 / sin(half the corner)
  const float half = width * 0.5f;
  std::vector<ImVec2> out;
  out.reserve(n + 4);
  for (std::size_t i = 0; i < n; ++i) {
    const bool end = !closed && (i == 0 || i + 1 == n);
    if (end) {
      out.push_back(pts[i]);
      continue;
    }
    const ImVec2 prev = pts[(i + n - 1) % n], p = pts[i], next = pts[(i + 1) % n];
    const float ax = p.x - prev.x, ay = p.y - prev.y, bx = next.x - p.x, by = next.y - p.y;
    const float la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (!(la > 0) || !(lb > 0)) {
      out.push_back(p);
      continue;
    }
    // The corner's inside angle θ: cos θ = −(a·b); its mitre is 1 / sin(θ/2) half-widths.
    const float cos_inside = -(ax * bx + ay * by) / (la * lb);
    const float sin_half = std::sqrt(std::max(0.0f, (1.0f - cos_inside) * 0.5f));
    if (sin_half * kMitreLimit >= 1.0f) {
      out.push_back(p);
      continue;
    }
    const float back = std::min({half, la * 0.5f, lb * 0.5f});
    out.push_back({p.x - ax / la * back, p.y - ay / la * back});
    out.push_back({p.x + bx / lb * back, p.y + by / lb * back});
  }
  pts = std::move(out);
}

void paint_shadow(ImDrawList* dl, const ShadowShape& s, uint32_t (*conv)(Color32)) {
  Rect r = s.rect.translate(s.offset).expand(s.spread, s.spread);
  const int steps = std::clamp(static_cast<int>(s.blur / 3.0f), 2, 8);
  for (int i = steps; i >= 1; --i) {
    float grow = s.blur * 0.5f * float(i) / float(steps);
    // Each ring adds a slice of the colour; the centre ends with the full alpha.
    float k = 1.0f / float(steps + 1);
    Color32 c = s.color;
    Color32 slice{round_channel(c.r * k), round_channel(c.g * k), round_channel(c.b * k), round_channel(c.a * k)};
    Rect g = r.expand(grow - s.blur * 0.25f, grow - s.blur * 0.25f);
    dl->AddRectFilled(iv(g.min), iv(g.max), conv(slice), std::max(0.0f, s.rounding + grow));
  }
  Color32 c = s.color;
  float k = 1.0f / float(steps + 1);
  Rect g = r.shrink(s.blur * 0.25f);
  dl->AddRectFilled(
      iv(g.min), iv(g.max),
      conv({round_channel(c.r * k), round_channel(c.g * k), round_channel(c.b * k), round_channel(c.a * k)}),
      std::max(0.0f, s.rounding - s.blur * 0.25f));
}

thread_local std::vector<Color32>* t_stroke_watch = nullptr;

void paint_one(ImDrawList* dl, const Shape& shape, uint32_t (*conv)(Color32)) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, MeshShape>) {
          if (v.indices.empty()) return;
          dl->PrimReserve(static_cast<int>(v.indices.size()), static_cast<int>(v.vertices.size()));
          ImVec2 uv = dl->_Data->TexUvWhitePixel;
          auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
          for (const auto& vx : v.vertices) dl->PrimWriteVtx(iv(vx.pos), uv, conv(vx.color));
          for (uint32_t i : v.indices) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        } else if constexpr (std::is_same_v<T, LineShape>) {
          if (t_stroke_watch && v.stroke.visible()) t_stroke_watch->push_back(v.stroke.color);
          if (v.stroke.visible()) dl->AddLine(iv(v.a), iv(v.b), conv(v.stroke.color), v.stroke.width);
        } else if constexpr (std::is_same_v<T, PathShape>) {
          if (v.points.size() < 2) return;
          if (t_stroke_watch && v.stroke.visible()) t_stroke_watch->push_back(v.stroke.color);
          std::vector<ImVec2> pts;
          pts.reserve(v.points.size());
          for (Vec2 p : v.points) pts.push_back(iv(p));
          if (v.closed && v.fill.a > 0) dl->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), conv(v.fill));
          if (v.stroke.visible()) {
            blunt_sharp_corners(pts, v.stroke.width, v.closed);
            dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), conv(v.stroke.color),
                            v.closed ? ImDrawFlags_Closed : ImDrawFlags_None, v.stroke.width);
          }
        } else if constexpr (std::is_same_v<T, CircleShape>) {
          // A circle a hundredth of a point across shows nothing, and the toolkit divides by its
          // segment count, which is zero for a radius that rounds down to none (a badge fading in
          // from radius 0 passed through such radii).
          if (!(v.radius >= 0.01f)) return;
          if (v.fill.a > 0) dl->AddCircleFilled(iv(v.center), v.radius, conv(v.fill));
          if (v.stroke.visible()) dl->AddCircle(iv(v.center), v.radius, conv(v.stroke.color), 0, v.stroke.width);
        } else if constexpr (std::is_same_v<T, EllipseShape>) {
          // The toolkit has no ellipse: a 24-point polygon.
          std::vector<ImVec2> pts;
          for (int k = 0; k < 24; ++k) {
            float a = float(k) / 24.0f * 6.2831853f;
            pts.push_back({v.center.x + v.radius.x * std::cos(a), v.center.y + v.radius.y * std::sin(a)});
          }
          if (v.fill.a > 0) dl->AddConvexPolyFilled(pts.data(), 24, conv(v.fill));
          if (v.stroke.visible())
            dl->AddPolyline(pts.data(), 24, conv(v.stroke.color), ImDrawFlags_Closed, v.stroke.width);
        } else if constexpr (std::is_same_v<T, RectShape>) {
          const int first = dl->IdxBuffer.Size;
          if (v.fill.a > 0) dl->AddRectFilled(iv(v.rect.min), iv(v.rect.max), conv(v.fill), v.rounding);
          const int fill_end = dl->IdxBuffer.Size;
          if (v.stroke.visible())
            dl->AddRect(iv(v.rect.min), iv(v.rect.max), conv(v.stroke.color), v.rounding, 0, v.stroke.width);
          if (fill_end > first && is_wood_fill(v.fill)) note_wood_rect(dl, first, fill_end, dl->IdxBuffer.Size, v);
        } else if constexpr (std::is_same_v<T, ShadowShape>) {
          if (v.color.a > 0) paint_shadow(dl, v, conv);
        } else if constexpr (std::is_same_v<T, TextShape>) {
          const int first = dl->VtxBuffer.Size;
          if (v.ink_aligned) {
            const Rect placed = draw_text_ink_aligned(dl, v.pos, v.anchor, v.text, v.size, v.color, v.family);
            if (v.italic) slant_since(dl, first, placed.center().y);
          } else {
            draw_text_anchored(dl, v.pos, v.anchor, v.text, v.size, v.color, v.family);
            if (v.italic) {
              const float line = measure_text(v.text, v.size, v.family).y;
              slant_since(dl, first, v.pos.y - line * v.anchor.y + line / 2);
            }
          }
        }
      },
      shape);
}

}  // namespace

void paint(ImDrawList* dl, const Shape& shape) {
  if (!shape_adds_light(shape)) {
    paint_one(dl, shape, to_toolkit);
    return;
  }
  // Light-adding colours: premultiplied blend, and no anti-aliased fringe (a fringe vertex with
  // colour but no alpha would add light where nothing should be).
  ImDrawListFlags flags = dl->Flags;
  dl->AddCallback(platform::shell::premultiplied_colors_callback(), nullptr);
  dl->Flags &=
      ~(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex);
  paint_one(dl, shape, raw);
  dl->Flags = flags;
  dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

void watch_stroke_colors(std::vector<Color32>* into) { t_stroke_watch = into; }

void paint(ImDrawList* dl, const Shapes& shapes) {
  for (const Shape& s : shapes) paint(dl, s);
}

ImFont* font_for(Family family, float size) {
  const FontSet* fs = current_fonts();
  ImFont* f = nullptr;
  if (fs) {
    switch (family) {
      case Family::Proportional:
        // The raster nearest the size, so that little text is shrunk little or not at all.
        if (size > 24 && fs->proportional_large)
          f = fs->proportional_large;
        else if (size < 15.5f && fs->proportional_small)
          f = fs->proportional_small;
        else
          f = fs->proportional;
        break;
      case Family::Monospace: f = fs->monospace; break;
      case Family::Serif: f = fs->serif; break;
      case Family::Smufl: f = fs->smufl; break;
      case Family::Italic: f = fs->italic ? fs->italic : fs->proportional; break;
    }
  }
  return f ? f : ImGui::GetFont();
}

void slant_since(ImDrawList* dl, int from_vertex, float baseline_y) {
  for (int i = std::max(from_vertex, 0); i < dl->VtxBuffer.Size; ++i) {
    ImDrawVert& v = dl->VtxBuffer[i];
    v.pos.x += (baseline_y - v.pos.y) * kItalicSlant;
  }
}

Vec2 measure_text(std::string_view text, float size, Family family) {
  ImFont* f = font_for(family, size);
  // An empty view may hold no pointer, which the toolkit would read as a C string to measure.
  const char* begin = text.data() != nullptr ? text.data() : "";
  ImVec2 s = f->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, begin + text.size());
  return {s.x, s.y};
}

std::string shown_text(std::string_view text) {
  return bidi::holds_rtl(text) ? bidi::bidi_reshape(text) : std::string(text);
}

void draw_text(ImDrawList* dl, Vec2 pos, std::string_view text, float size, Color32 color, Family family) {
  if (text.empty() || color.a == 0) return;
  ImFont* f = font_for(family, size);
  if (bidi::holds_rtl(text)) {
    std::string shown = shown_text(text);
    dl->AddText(f, size, iv(pos), to_toolkit(color), shown.data(), shown.data() + shown.size());
  } else {
    dl->AddText(f, size, iv(pos), to_toolkit(color), text.data(), text.data() + text.size());
  }
}

void draw_text_anchored(ImDrawList* dl, Vec2 pos, Vec2 anchor, std::string_view text, float size, Color32 color,
                        Family family) {
  // Placed by the line as it is drawn: a right-to-left line is shaped first, and its joined
  // letters and ligatures are narrower than the letters one by one.
  if (bidi::holds_rtl(text)) {
    if (color.a == 0) return;
    const std::string shown = shown_text(text);
    const Vec2 s = measure_text(shown, size, family);
    ImFont* f = font_for(family, size);
    dl->AddText(f, size, iv({pos.x - s.x * anchor.x, pos.y - s.y * anchor.y}), to_toolkit(color), shown.data(),
                shown.data() + shown.size());
    return;
  }
  Vec2 s = measure_text(text, size, family);
  draw_text(dl, {pos.x - s.x * anchor.x, pos.y - s.y * anchor.y}, text, size, color, family);
}

std::optional<Rect> text_ink_box(std::string_view text, float size, Family family, Vec2 origin) {
  if (!(size > 0) || text.empty()) return std::nullopt;
  const ImFont* f = font_for(family, size);
  const float scale = size / f->FontSize;
  std::optional<Rect> box;
  float x = origin.x;
  const char* s = text.data();
  const char* end = text.data() + text.size();
  while (s < end) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, s, end);
    s += n > 0 ? n : 1;
    if (c == '\n' || c == '\r') continue;
    const ImFontGlyph* g = f->FindGlyph(static_cast<ImWchar>(c));
    if (g == nullptr) continue;
    if (g->Visible) {
      const float m = g->Colored ? 0.0f : kGlyphMargin;  // the empty texels around the ink
      const Rect q{{x + (g->X0 + m) * scale, origin.y + (g->Y0 + m) * scale},
                   {x + (g->X1 - m) * scale, origin.y + (g->Y1 - m) * scale}};
      if (!box) {
        box = q;
      } else {
        box->min = {std::min(box->min.x, q.min.x), std::min(box->min.y, q.min.y)};
        box->max = {std::max(box->max.x, q.max.x), std::max(box->max.y, q.max.y)};
      }
    }
    x += g->AdvanceX * scale;
  }
  return box;
}

namespace {

// Where a text placed by its ink lies: the rectangle its ink box (else its line box) is put in,
// and the box relative to the text's origin.
struct InkPlacement {
  Rect placed;
  Rect from;
};

InkPlacement ink_placement(Vec2 pos, Vec2 anchor, const LaidOutText& text) {
  const Rect from = text.ink ? *text.ink : Rect{{0, 0}, text.line};
  const Vec2 at{pos.x - from.width() * anchor.x, pos.y - from.height() * anchor.y};
  return {Rect::from_size(at, {from.width(), from.height()}), from};
}

}  // namespace

LaidOutText lay_out_text(std::string_view text, float size, Family family) {
  LaidOutText out;
  out.shown = shown_text(text);
  out.size = size;
  out.family = family;
  out.line = measure_text(out.shown, size, family);
  out.ink = text_ink_box(out.shown, size, family);
  return out;
}

Rect draw_laid_out_ink_aligned(ImDrawList* dl, Vec2 pos, Vec2 anchor, const LaidOutText& text, Color32 color) {
  if (!(text.size > 0)) return {pos, pos};
  const InkPlacement p = ink_placement(pos, anchor, text);
  if (!text.shown.empty() && color.a != 0) {
    const ImFont* f = font_for(text.family, text.size);
    dl->AddText(f, text.size, iv(p.placed.min - p.from.min), to_toolkit(color), text.shown.data(),
                text.shown.data() + text.shown.size());
  }
  return p.placed;
}

Rect draw_text_ink_aligned(ImDrawList* dl, Vec2 pos, Vec2 anchor, std::string_view text, float size, Color32 color,
                           Family family) {
  if (!(size > 0)) return {pos, pos};
  return draw_laid_out_ink_aligned(dl, pos, anchor, lay_out_text(text, size, family), color);
}

std::optional<Rect> ink_aligned_box(Vec2 pos, Vec2 anchor, std::string_view text, float size, Family family) {
  if (!(size > 0)) return Rect{pos, pos};
  if (current_fonts() == nullptr) return std::nullopt;
  return ink_placement(pos, anchor, lay_out_text(text, size, family)).placed;
}

void dashed_line(Shapes& out, Vec2 a, Vec2 b, float dash, float gap, Stroke stroke) {
  const Vec2 ends[] = {a, b};
  dashed_path(out, ends, dash, gap, stroke);
}

void dashed_path(Shapes& out, std::span<const Vec2> points, float dash, float gap, Stroke stroke) {
  if (points.size() < 2 || !(dash > 0) || !(gap >= 0)) return;
  // Distances along the path in double precision, where the sums of float lengths and the whole
  // multiples of the step are exact: a dash starts at k × (dash + gap), never at a running sum,
  // which would fall short of a corner or of the end and leave a sliver of a dash there.
  std::vector<double> at(points.size(), 0.0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec2 d = points[i] - points[i - 1];
    at[i] = at[i - 1] + std::hypot(static_cast<double>(d.x), static_cast<double>(d.y));
  }
  const double total = at.back();
  if (!(total > 0) || !std::isfinite(total)) return;
  const double step = static_cast<double>(dash) + static_cast<double>(gap);
  const auto point = [&](std::size_t side, double s) {
    // A corner is its own point, so that a dash going on round it joins.
    if (s == at[side - 1]) return points[side - 1];
    if (s == at[side]) return points[side];
    const double len = at[side] - at[side - 1];
    const float f = static_cast<float>((s - at[side - 1]) / len);
    return points[side - 1] + (points[side] - points[side - 1]) * f;
  };
  std::size_t side = 1;
  for (std::size_t k = 0;; ++k) {
    const double s = static_cast<double>(k) * step;
    if (!(s < total)) break;
    const double e = std::min(s + dash, total);
    while (side + 1 < points.size() && at[side] <= s) ++side;
    for (std::size_t i = side; i < points.size() && at[i - 1] < e; ++i) {
      const double from = std::max(s, at[i - 1]), to = std::min(e, at[i]);
      if (!(to > from)) continue;
      // A dash that begins a rounding error short of a corner has nothing to draw on that side.
      const Vec2 a = point(i, from), b = point(i, to);
      if (!(a == b)) out.emplace_back(LineShape{a, b, stroke});
    }
  }
}

}  // namespace client::theme
