/*
 * Turns page-normalised records into screen shapes: points go through the page frame's norm, while
 * widths and text sizes in page points are multiplied by its scale. Thin strokes, text and line
 * marks are appended to the shape list, thick strokes and voice highlights to the highlighter
 * lists. Settled marks and their previews share the same helpers, which keeps the two looking
 * alike.
 */
#include "client/src/canvas/paint/ink_layers.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "client/src/bidi/bidi.hpp"
#include "client/src/canvas/paint/small_painters.hpp"

namespace client::canvas::paint {

namespace {

std::vector<Vec2> mapped(const PageFrame& f, const std::vector<RecordPoint>& pts) {
  std::vector<Vec2> out;
  out.reserve(pts.size());
  for (const auto& p : pts) out.push_back(f.norm(p));
  return out;
}

// The width is compared in page points, before scaling, so zoom never changes which list a stroke
// lands in: a width of 6 at scale 0.5 is still highlighter ink, 3 wide on screen.
void ink(const PageFrame& f, const std::vector<RecordPoint>& pts, RecordColor color, float thickness, LayerOut out) {
  auto screen = mapped(f, pts);
  if (thickness >= kHighlighterWidth) {
    out.highlighter.strokes.push_back({std::move(screen), color, thickness * f.scale()});
    return;
  }
  const Shapes stroke = round_ink::round_ink_shapes(screen, record_color(color), thickness * f.scale());
  out.shapes.insert(out.shapes.end(), std::make_move_iterator(stroke.begin()), std::make_move_iterator(stroke.end()));
}

}  // namespace

bool is_right_to_left(std::string_view s) { return bidi::holds_rtl(s); }

void paint_stroke(const PageFrame& f, const model::StrokeData& s, LayerOut out) {
  ink(f, s.points, s.color, s.thickness, out);
}

void paint_text(const PageFrame& f, const model::TextData& t, bool selected, const TextBox& box, LayerOut out) {
  const Vec2 a = f.norm(t.pos);
  const bool rtl = is_right_to_left(t.text);
  Vec2 b{0, 0};
  // Measured only for the outline or for right alignment, the two uses of b.
  if (selected || rtl) b = box(t.text, t.size) * f.scale();
  if (selected) {
    out.shapes.push_back(theme::RectShape{
        {a - Vec2{2, 2}, a + b + Vec2{2, 2}}, 2, theme::kTransparent, theme::Stroke{2.0f, kSelectionBlue}});
  }
  theme::TextShape text;
  text.anchor = rtl ? Vec2{1, 0} : Vec2{0, 0};
  text.size = t.size * f.scale();
  text.color = record_color(t.color);
  if (!rtl) {
    text.pos = a;
    text.text = t.text;
    out.shapes.push_back(std::move(text));
    return;
  }
  // Every row of a right-to-left text ends at the box's right edge, a short row as a long one
  // (rows are a line's height apart, as the toolkit sets lines). Each row is shaped and reordered
  // as it is drawn; shaping here too would reverse it back.
  std::size_t start = 0;
  // An empty row adds no shape but still takes its height, so a blank line between two rows leaves
  // them two text sizes apart. The loop ends after the row that has no newline behind it.
  for (float y = a.y;; y += text.size) {
    const std::size_t nl = t.text.find('\n', start);
    theme::TextShape row = text;
    row.pos = {a.x + b.x, y};
    row.text = t.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!row.text.empty()) out.shapes.push_back(std::move(row));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

void barre_dashes(Shapes& out, Vec2 s, Vec2 e, float scale, theme::Stroke stroke) {
  const Vec2 d = e - s;
  const float len = std::hypot(d.x, d.y);
  if (!(len > 0)) return;
  const float step = 8 * scale;
  if (!(step > 0)) return;
  // Each dash starts at a whole multiple of the step, never at a running sum: a sum falls short of
  // a length that is a whole number of steps and adds an empty dash at the end.
  for (std::size_t k = 0;; ++k) {
    // At scale 1 a length of 20 gives dashes 0 to 5, 8 to 13 and 16 to 20, the last cut from 21; a
    // length of 16 gives only the first two.
    const float t = static_cast<float>(k) * step;
    if (!(t < len)) break;
    out.push_back(theme::LineShape{s + d * (t / len), s + d * (std::min(t + 5 * scale, len) / len), stroke});
  }
}

void paint_barre(const PageFrame& f, const model::BarreData& b, bool selected, LayerOut out) {
  const Vec2 s = f.norm(b.start), e = f.norm(b.end);
  const Color32 c = record_color(b.color);
  barre_dashes(out.shapes, s, e, f.scale(), theme::Stroke{b.thickness * f.scale(), c});
  if (selected) {
    out.shapes.push_back(handle_ring(s));
    out.shapes.push_back(handle_ring(e));
  }
  if (!b.label.empty()) {
    theme::TextShape label;
    // The label's right edge stands 5 page points left of whichever end lies further left, so
    // swapping the ends does not put it across the line.
    label.pos = {std::min(s.x, e.x) - 5 * f.scale(), s.y};
    label.anchor = {1, 0.5f};
    label.text = b.label;
    label.size = 16 * f.scale();
    label.color = c;
    out.shapes.push_back(std::move(label));
  }
}

void paint_voice_highlight(const PageFrame& f, const model::VoiceHighlightData& v, bool selected, LayerOut out) {
  auto pts = mapped(f, v.points);
  if (selected) {
    const theme::Stroke white{pts.size() == 1 ? 1.5f : 1.0f, theme::kWhite};
    if (pts.size() == 1) {
      out.shapes.push_back(theme::CircleShape{pts.front(), 3 + v.size * f.scale(), theme::kTransparent, white});
    } else if (!pts.empty()) {
      out.shapes.push_back(theme::PathShape{pts, false, theme::kTransparent, white});
    }
  }
  // Moved out last, because the selection outline above still needs the points.
  out.highlighter.voices.push_back({std::move(pts), v.color, v.size * f.scale()});
}

void ligado_shapes(Shapes& out, Vec2 s, Vec2 e, float b, float scale, const LigadoStyle& style) {
  const Vec2 m = (s + e) * 0.5f;
  // A quadratic curve reaches only half way to its control point, so the control is set at twice
  // the bow: with b = 10 it lies 20 below the chord's middle and the curve passes 10 below, where
  // paint_ligado puts its third handle.
  out.push_back(
      page_paint::quadratic_curve(s, {m.x, m.y + 2 * b}, e, theme::Stroke{style.thickness * scale, style.color}));
  if (style.articulation.empty()) return;
  theme::TextShape text;
  text.text = style.articulation;
  text.size = style.text_size * scale;
  text.color = style.color;
  // The text goes on the outer side of the bend; a zero bow counts as downward.
  if (b < 0) {
    text.pos = {m.x, m.y + b - 4 * scale};
    text.anchor = {0.5f, 1};
  } else {
    text.pos = {m.x, m.y + b + 4 * scale};
    text.anchor = {0.5f, 0};
  }
  out.push_back(std::move(text));
}

void paint_ligado(const PageFrame& f, const model::LigadoData& l, bool selected, LayerOut out) {
  const Vec2 s = f.norm(l.start), e = f.norm(l.end);
  // The stored bow is a fraction of the page height, here made a screen length.
  const float b = l.bow * f.h();
  ligado_shapes(out.shapes, s, e, b, f.scale(), {record_color(l.color), l.thickness, l.text_size, l.articulation});
  if (selected) {
    const Vec2 m = (s + e) * 0.5f;
    out.shapes.push_back(handle_ring(s));
    out.shapes.push_back(handle_ring(e));
    out.shapes.push_back(handle_ring({m.x, m.y + b}));
  }
}

// Takes 22% of the drag's length in page points, held between 8 and 60: 100 gives 22, 20 gives 8
// and 300 gives 60. A drag that goes down the screen bends down, a level or rising one bends up.
float dragged_ligado_bow(Vec2 s, Vec2 e, float scale) {
  const Vec2 d = e - s;
  const float length = std::hypot(d.x, d.y) / scale;
  const float bow = std::clamp(0.22f * length, 8.0f, 60.0f);
  return s.y < e.y ? bow : -bow;
}

void paint_stroke_in_progress(const PageFrame& f, const StrokeInProgress& s, LayerOut out) {
  if (s.page != f.placement.page_index) return;
  ink(f, s.points, s.color, s.width, out);
}

void paint_voice_in_progress(const PageFrame& f, const VoiceInProgress& v, const VoiceToolStyle& style, LayerOut out) {
  if (v.page != f.placement.page_index) return;
  out.highlighter.voices.push_back({mapped(f, v.points), style.color, style.size * f.scale()});
}

void paint_barre_drag(const PageFrame& f, const DragInProgress& d, const LineToolStyle& style, LayerOut out) {
  // Both ends must lie on this page, so a drag that has crossed onto another page shows no
  // preview.
  if (!d.on_page(f.placement.page_index)) return;
  barre_dashes(out.shapes, f.norm(d.press), f.norm(d.current), f.scale(),
               theme::Stroke{style.thickness * f.scale(), record_color(style.color)});
}

void paint_ligado_drag(const PageFrame& f, const DragInProgress& d, const LineToolStyle& style, LayerOut out) {
  if (!d.on_page(f.placement.page_index)) return;
  const Vec2 s = f.norm(d.press), e = f.norm(d.current);
  // Back to screen units: ligado_shapes takes the bow already scaled, but scales the thickness and
  // text size itself.
  const float b = dragged_ligado_bow(s, e, f.scale()) * f.scale();
  ligado_shapes(out.shapes, s, e, b, f.scale(),
                {record_color(style.color), style.thickness, style.text_size, style.articulation});
}

}  // namespace client::canvas::paint
