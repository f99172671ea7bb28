#include "client/src/canvas/paint/string_painters.hpp"

#include <algorithm>
#include <string>

#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/notation_palette/notation_palette.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/fonts.hpp"
#include "shared/src/stamp_ink/stamp_ink.hpp"
#include "shared/src/violin_stamp/stamp_layout.hpp"

namespace client::canvas::paint {

using shared::violin_stamp::ViolinSymbol;

namespace {

// The box of half-extents (hx, hy), in units of the size, about the centre.
Rect ratio_box(std::pair<float, float> half, Vec2 c, float size) {
  const auto [hx, hy] = half;
  return Rect{{c.x - hx * size, c.y - hy * size}, {c.x + hx * size, c.y + hy * size}};
}

// The glyph's measured box (half the size each way where none is measured).
Rect ratio_box(std::string_view key, Vec2 c, float size) {
  return ratio_box(shared::stamp_ink::glyph_ratio(key).value_or(std::pair{0.5f, 0.5f}), c, size);
}

// The box joined with the ink of the text drawn at the stamp: the rectangle the painter places
// that ink in, measured in the fonts it is drawn in; while no fonts are built, its measured ratio
// row where the glyph has one.
Rect with_ink(const Rect& box, const theme::TextShape& text, std::string_view key, Vec2 c, float size) {
  std::optional<Rect> ink = theme::ink_aligned_box(text.pos, text.anchor, text.text, text.size, text.family);
  if (!ink) {
    if (const auto half = shared::stamp_ink::glyph_ratio(key)) ink = ratio_box(*half, c, size);
  }
  if (!ink) return box;
  const Rect& r = *ink;
  return Rect{{std::min(box.min.x, r.min.x), std::min(box.min.y, r.min.y)},
              {std::max(box.max.x, r.max.x), std::max(box.max.y, r.max.y)}};
}

}  // namespace

Rect paint_violin_stamp(Shapes& out, ViolinSymbol s, Color32 color, Vec2 c, float size) {
  const theme::Stroke stroke{0.08f * size, color};
  auto at = [&](float x, float y) { return Vec2{c.x + x * size, c.y + y * size}; };
  namespace vs = shared::violin_stamp;
  for (const vs::GlyphPrimitive& p : vs::glyph(s)) {
    switch (p.part) {
      case vs::GlyphPart::Bar: out.push_back(theme::RectShape{{at(p.a, p.b), at(p.c, p.d)}, 0, color, {}}); break;
      case vs::GlyphPart::Line: out.push_back(theme::LineShape{at(p.a, p.b), at(p.c, p.d), stroke}); break;
      case vs::GlyphPart::Circle:
        out.push_back(theme::CircleShape{at(p.a, p.b), p.c * size, theme::kTransparent, stroke});
        break;
    }
  }
  const std::string text(vs::symbol_text(s));
  // The stamp's box (its strokes and its text, as the hit test takes it), with the text's ink.
  Rect box = ratio_box(vs::half_ratio(s), c, size);
  if (!text.empty()) {
    const float px = size * vs::font_factor(s);
    theme::TextShape t{c, {0.5f, 0.5f}, text, px, theme::Family::Proportional, color};
    t.ink_aligned = true;  // centred by its visible ink, as its box is measured
    box = with_ink(box, t, "violin:" + text, c, size);
    out.push_back(std::move(t));
  }
  return box;
}

void paint_stamp(const PageFrame& f, const shared::violin_stamp::ViolinStampData& s, bool selected, Shapes& out) {
  const Rect r = paint_violin_stamp(out, s.symbol, record_color(s.color), f.norm(s.pos), s.size * f.scale());
  if (selected) paint_selection_box(out, r, 0);
}

Rect paint_piano_stamp(Shapes& out, const shared::piano_stamp::PianoStampData& s, Color32 color, Vec2 c, float size) {
  const std::string text = s.label();
  theme::TextShape t{c, {0.5f, 0.5f}, text, size * shared::piano_stamp::glyph_scale(s.symbol),
                     theme::Family::Proportional, color};
  t.ink_aligned = true;  // centred by its visible ink, as its box is measured
  // The stamp's box (as its hit test takes it), with the label's ink.
  const Rect box = ratio_box(shared::piano_stamp::half_ratio(s.symbol, s.hand, s.editorial), c, size);
  const Rect covered = with_ink(box, t, "piano:" + text, c, size);
  out.push_back(std::move(t));
  return covered;
}

void paint_stamp(const PageFrame& f, const shared::piano_stamp::PianoStampData& s, bool selected, Shapes& out) {
  const Rect r = paint_piano_stamp(out, s, record_color(s.color), f.norm(s.pos), s.size * f.scale());
  if (selected) paint_selection_box(out, r, 0);
}

Rect paint_notation_stamp(Shapes& out, shared::notation_stamp::NotationSymbol s, Color32 color, Vec2 c, float size) {
  const auto& info = shared::notation_stamp::info(s);
  // Centred by its visible ink: the box the painter places that ink in, measured in the fonts it is
  // drawn in; while no fonts are built, its measured box (where its hit test lies).
  theme::TextShape glyph = notation_palette::ink_centred(notation_palette::layout_symbol(s, color, size * info.scale), c);
  const std::optional<Rect> placed = theme::ink_aligned_box(glyph.pos, glyph.anchor, glyph.text, glyph.size, glyph.family);
  out.push_back(std::move(glyph));
  return placed ? *placed : ratio_box("notation:" + std::string(info.name), c, size);
}

void paint_stamp(const PageFrame& f, const shared::notation_stamp::NotationStampData& s, bool selected, Shapes& out) {
  const Rect r = paint_notation_stamp(out, s.symbol, record_color(s.color), f.norm(s.pos), s.size * f.scale());
  if (selected) paint_selection_box(out, r, 0);
}

void paint_grips(Shapes& out, const GripPoints& at, bool playing, Color32 play_color) {
  const float r = std::max(at.radius, 5.0f), k = 0.55f * r;
  const theme::Stroke blue{1.5f, kSelectionBlue};
  for (const Vec2& g : at.grips) out.push_back(theme::CircleShape{g, r, theme::rgba(244, 244, 244, 230), blue});
  auto line = [&](Vec2 a, Vec2 b) { out.push_back(theme::LineShape{a, b, blue}); };
  const Vec2 a = at.grips[0], b = at.grips[1], c = at.grips[2];
  line({a.x - k, a.y}, {a.x + k, a.y});
  line({a.x, a.y - k}, {a.x, a.y + k});
  line({b.x - k, b.y}, {b.x + k, b.y});
  line({b.x - k, b.y}, {b.x - k / 2, b.y - k / 2});
  line({b.x - k, b.y}, {b.x - k / 2, b.y + k / 2});
  line({b.x + k, b.y}, {b.x + k / 2, b.y - k / 2});
  line({b.x + k, b.y}, {b.x + k / 2, b.y + k / 2});
  line({c.x - k, c.y - k}, {c.x + k, c.y - k});
  line({c.x + k, c.y - k}, {c.x + k, c.y + k});
  line({c.x - k, c.y + k}, {c.x + k, c.y - k});
  const Vec2 p = at.play;
  out.push_back(theme::CircleShape{p, r, play_color, {}});
  if (playing) {
    const float h = 0.65f * k;
    out.push_back(theme::RectShape{{{p.x - h, p.y - h}, {p.x + h, p.y + h}}, 1, theme::kWhite, {}});
  } else {
    out.push_back(
        theme::PathShape{{{p.x - 0.55f * k, p.y - 0.8f * k}, {p.x + 0.85f * k, p.y}, {p.x - 0.55f * k, p.y + 0.8f * k}},
                         true,
                         theme::kWhite,
                         {}});
  }
}

void paint_grips(Shapes& out, const shared::staff_bar::layout::StaffLayout& l, bool playing, Color32 play_color, Vec2 origin,
                 float scale) {
  const auto at = [&](const std::array<float, 2>& p) { return origin + Vec2{p[0], p[1]} * scale; };
  GripPoints points;
  for (std::size_t i = 0; i < 3; ++i) points.grips[i] = at(l.grips[i]);
  points.play = at(l.grips[3]);
  points.radius = l.grip_radius * scale;
  paint_grips(out, points, playing, play_color);
}

void paint_staff_layout(Shapes& out, const shared::staff_bar::layout::StaffLayout& l, Color32 base, bool sounding,
                        std::size_t sounding_event, bool audition, std::size_t auditioned_event,
                        Color32 sounding_color, Vec2 origin, float scale) {
  const auto at = [&](float x, float y) { return origin + Vec2{x, y} * scale; };
  const auto color_of = [&](const std::optional<std::size_t>& event) {
    if (!event) return base;
    if (sounding && *event == sounding_event) return sounding_color;
    return audition && *event == auditioned_event ? kSelectionBlue : base;
  };
  for (const auto* lines : {&l.staff_lines, &l.marks})
    for (const auto& seg : *lines)
      out.push_back(theme::LineShape{at(seg.from[0], seg.from[1]), at(seg.to[0], seg.to[1]),
                                     {std::max(seg.width * scale, 0.6f), color_of(seg.event)}});
  for (const auto& g : l.glyphs) {
    if (g.text.empty() || g.size <= 0) continue;
    theme::TextShape text;
    text.pos = at(g.x, g.y);
    text.anchor = {0.5f, g.top_anchored ? 0.0f : 1.0f};
    text.text = g.text;
    text.size = g.size * scale;
    text.family = theme::Family::Smufl;
    text.color = color_of(g.event);
    text.ink_aligned = true;
    out.push_back(std::move(text));
  }
}

void paint_take_badge(Shapes& out, std::size_t takes, bool new_take, Vec2 pin, float size) {
  const std::string label = "\u266A" + std::to_string(takes);
  // Laid out in the proportional font at size 10; while no fonts are built (a run without a
  // window), 6 points a character and 10 high.
  const Vec2 text = theme::current_fonts() != nullptr
                        ? theme::measure_text(label, 10)
                        : Vec2{6.0f * static_cast<float>(1 + std::to_string(takes).size()), 10.0f};
  const Vec2 badge = text + Vec2{8, 2};
  const Vec2 centre = {pin.x + 0.85f * size + 0.25f * badge.x, pin.y - 0.85f * size};
  const Rect r{centre - badge * 0.5f, centre + badge * 0.5f};
  out.push_back(theme::RectShape{r, badge.y / 2, theme::rgb(38, 32, 28), {}});
  out.push_back(theme::RectShape{r, badge.y / 2, theme::kTransparent, theme::Stroke{1.0f, theme::kWhite}});
  out.push_back(theme::TextShape{
      centre, {0.5f, 0.5f}, label, 10, theme::Family::Proportional, theme::kWhite});
  if (new_take) out.push_back(theme::CircleShape{{r.max.x - 1, r.min.y + 1}, 3.2f, theme::rgb(210, 160, 92), {}});
}

}  // namespace client::canvas::paint
