/*
 * Turns the audition's marks into a flat list of shapes in screen coordinates, then translates
 * that list for the toolkit. The paint functions scale page fractions by the page rectangle they
 * are given, size labels from measured text and hand shapes to Painter::add, which drops what lies
 * outside the clip. paint_unverified_marks also returns the rectangles it laid out, and
 * unverified_tooltip tests the pointer against those, so painting has to come first. Shapes are
 * appended in paint order and to_theme keeps that order, so a background must be added before its
 * text.
 */
#include "client/src/tools/audition_painters.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/src/theme/icons.hpp"
#include "base/src/whole_numbers.hpp"

namespace client::tools::audition {

namespace {

// The colours of one kind of marked bar: outline strokes the bar's box and its tag, fill backs the
// tag, text colours the tag's words and the rings, and wash tints the box. Partly read bars take
// kAmber; other unreadable bars and doubtful ones take kRed.
struct Family {
  Rgba outline, fill, text, wash;
};
constexpr Family kAmber = {{0xB4, 0x53, 0x09, 255}, {0xFE, 0xF3, 0xC7, 255}, {0x78, 0x35, 0x0F, 255}, {76, 46, 1, 20}};
constexpr Family kRed = {{0xD6, 0x40, 0x40, 255}, {0xFD, 0xE6, 0xE4, 255}, {0x8C, 0x1C, 0x1C, 255}, {72, 17, 17, 20}};
constexpr Rgba kNeutral = {0x8A, 0x84, 0x7A, 255};
constexpr Rgba kLabelPill = {242, 238, 230, 235};

// These helpers fill Shape by position (kind, rect, radius, width, color, points, text,
// font_size), so reordering its fields or inserting one can shift values here; serif keeps its
// default.
Shape fill(Rect r, float radius, Rgba c) { return {ShapeKind::Fill, r, radius, 0, c, {}, {}, 0}; }
Shape outline(Rect r, float radius, float width, Rgba c) { return {ShapeKind::Outline, r, radius, width, c, {}, {}, 0}; }
Shape triangle(Vec2 a, Vec2 b, Vec2 d, Rgba c) { return {ShapeKind::Triangle, {}, 0, 0, c, {a, b, d}, {}, 0}; }
// The box is the measured size laid from the top-left corner. It serves the clip test; to_theme
// passes on only that corner.
Shape text(Vec2 at, Vec2 size, std::string t, float font, Rgba c) {
  return {ShapeKind::Text, {at[0], at[1], at[0] + size[0], at[1] + size[1]}, 0, 0, c, {}, std::move(t), font};
}
using shared::audition::spaced;

// The label pill with its pointer below it, centred on x with its vertical centre at cy.
void pill_with_pointer(const Painter& p, const std::string& label, float size, Vec2 pad, Vec2 inset, float x,
                       float centre_y, Vec2 tip, Rgba c, Rgba text_colour) {
  // The padding is the total for both sides and the inset is half of it, which centres the text: a
  // 40 by 12 label with pad {14, 6} and inset {7, 3} gives a 54 by 18 pill.
  const auto t = p.measure_text(label, size);
  const float w = t[0] + pad[0], h = t[1] + pad[1];
  const Rect pill{x - w / 2, centre_y - h / 2, x + w / 2, centre_y + h / 2};
  p.add(fill(pill, h / 2, c));
  p.add(text({pill.x0 + inset[0], pill.y0 + inset[1]}, t, label, size, text_colour));
  // The pointer's base sits half a pixel inside the pill so that no seam shows between the two
  // shapes.
  p.add(triangle({x - 4, pill.y1 - 0.5f}, {x + 4, pill.y1 - 0.5f}, tip, c));
}

// The screen box a shape may paint in: its rectangle or its corners, grown by half its stroke.
Rect reach(const Shape& s) {
  Rect r = s.rect;
  if (s.kind == ShapeKind::Circle || s.kind == ShapeKind::Ring) {
    // A circle keeps its centre in points, not in rect; without one there is nothing to measure,
    // and to_theme skips such a shape too.
    if (s.points.empty()) return {};
    r = {s.points[0][0] - s.radius, s.points[0][1] - s.radius, s.points[0][0] + s.radius, s.points[0][1] + s.radius};
  } else if (s.kind == ShapeKind::Triangle) {
    if (s.points.empty()) return {};
    r = {s.points[0][0], s.points[0][1], s.points[0][0], s.points[0][1]};
    for (const auto& q : s.points)
      r = {std::min(r.x0, q[0]), std::min(r.y0, q[1]), std::max(r.x1, q[0]), std::max(r.y1, q[1])};
  }
  const float w = s.width / 2;
  // The min and max put a reversed rectangle in order before it grows, since the clip test relies
  // on x0 <= x1 and y0 <= y1.
  return {std::min(r.x0, r.x1) - w, std::min(r.y0, r.y1) - w, std::max(r.x0, r.x1) + w, std::max(r.y0, r.y1) + w};
}

}  // namespace

// Without a measure the size is zero, so pills and tags shrink to their padding instead of
// failing.
Vec2 measure(const Measure& m, const std::string& t, float size) { return m ? m(t, size) : Vec2{0, 0}; }

void Painter::add(Shape s) const {
  if (!visible()) return;
  const Rect r = reach(s);
  // Strict comparisons keep a shape that merely touches the clip's edge. Nothing is trimmed here:
  // a shape that crosses the edge is kept whole.
  if (r.x1 < clip.x0 || r.x0 > clip.x1 || r.y1 < clip.y0 || r.y0 > clip.y1) return;
  out.push_back(std::move(s));
}

// With no overlap the intersection comes out reversed: a page spanning x 0 to 100 against a shown
// part from 150 to 300 gives left 150 and right 100. Collapsing it to zero size makes
// Painter::visible() false.
Rect page_clip(Rect page, Rect shown) {
  const Rect r{std::max(page.x0, shown.x0), std::max(page.y0, shown.y0), std::min(page.x1, shown.x1),
               std::min(page.y1, shown.y1)};
  // Nothing of the page shown: an empty part, not a reversed one.
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return {r.x0, r.y0, r.x0, r.y0};
  return r;
}

// Colours are premultiplied, so fading means scaling all four channels by the same factor, not
// alpha alone.
Rgba scaled(Rgba c, float f) {
  Rgba out{};
  for (int i = 0; i < 4; ++i)
    out[i] = base::nearest_byte(f, c[i]);
  return out;
}

namespace {

struct Extent {
  float x, top, bottom;
};
// The playhead line in screen pixels with its bottom lengthened by 6. The top is left as it is,
// and callers subtract their own 6 from it.
Extent extent(float x, float y_top, float y_bottom, float band_top, float band_bottom, Rect r) {
  const PlayheadLine line = playhead_line(x, y_top, y_bottom, band_top, band_bottom, r);
  return {line.x, line.top, line.bottom + 6};
}

}  // namespace

PlayheadLine playhead_line(float x, float y_top, float y_bottom, float band_top, float band_bottom, Rect r) {
  float top = y_top, bottom = y_bottom;
  // Equal band edges, such as the default zeros, mean there is no band. Otherwise the line covers
  // both spans: notes from 0.30 to 0.34 with a band from 0.28 to 0.40 give 0.28 to 0.40.
  if (band_top < band_bottom) {
    top = std::min(band_top, y_top);
    bottom = std::max(band_bottom, y_bottom);
  }
  return {r.x0 + x * r.width(), r.y0 + top * r.height(), r.y0 + bottom * r.height()};
}

void paint_dial(const Painter& p, const DialRecord& d, Rect r, Rgba c, float pulse) {
  const auto e = extent(d.x, d.y_top, d.y_bottom, d.band_top, d.band_bottom, r);
  const float x = e.x, T = e.top, B = e.bottom;
  // The halo's strength runs from 0.16 to 0.24 of the colour as pulse goes from 0 to 1; values
  // outside that range are clamped.
  p.add(fill({x - 5, T - 6, x + 5, B}, 4, scaled(c, 0.16f + 0.08f * std::clamp(pulse, 0.0f, 1.0f))));
  p.add(fill({x - 2, T - 6, x + 2, B}, 2, c));
  p.add({ShapeKind::Circle, {}, 3.5f, 0, c, {{x, r.y0 + d.y * r.height()}}, {}, 0});
  const auto t = p.measure_text(d.names, 13);
  const float h = t[1] + 6;
  // This puts the pill's bottom edge at T - 12 and the pointer's tip at T - 7, one pixel above the
  // line, which starts at T - 6.
  const float cy = T - 12 - h / 2;
  pill_with_pointer(p, d.names, 13, {14, 6}, {7, 3}, x, cy, {x, cy + h / 2 + 5}, c, kLight);
}

Rect paint_score_playhead(const Painter& painter, const Playhead& p, Rect r, Rgba c) {
  DialRecord d{"", p.x, p.y, p.y_top, p.y_bottom, p.band_top, p.band_bottom};
  // Names are joined with single spaces, so "C4" and "E4" become "C4 E4".
  for (const auto& n : p.names) d.names += (d.names.empty() ? "" : " ") + n;
  paint_dial(painter, d, r, c, 0);
  const auto e = extent(p.x, p.y_top, p.y_bottom, p.band_top, p.band_bottom, r);
  // The returned box is that of the solid 4-pixel line, without halo or name pill, and it is
  // returned even when the clip dropped the shapes.
  return {e.x - 2, e.top - 6, e.x + 2, e.bottom};
}

void paint_note_preview(const Painter& painter, const NotePreview& p, Rect r, Rgba c) {
  // Seconds left to show. With a duration of 1.0 and a tap at 10.0, the time 10.85 leaves 0.15 and
  // an opacity of 0.5; a duration under 0.3 starts already faded.
  const double left = p.duration - (painter.time - p.tapped_at);
  const float g = static_cast<float>(std::clamp(left / 0.3, 0.0, 1.0));
  if (g <= 0) return;
  const float u = r.x0 + p.x * r.width(), v = r.y0 + p.y * r.height() - 9;
  const auto t = painter.measure_text(p.name, 14);
  // The pill's padding puts its bottom edge at v - 10, so the pointer is 8 pixels tall and ends 11
  // above the note's own point.
  pill_with_pointer(painter, p.name, 14, {16, 8}, {8, 4}, u, v - 14 - t[1] / 2, {u, v - 2}, scaled(c, g),
                    scaled(kLight, g));
}

void dashed_rect(const Painter& p, Rect r, float width, Rgba c) {
  p.add({ShapeKind::DashedOutline, r, 0, width, c, {}, {}, 0});
}

void paint_score_doubtful(const Painter& p, const std::vector<DoubtfulBar>& bars, std::uint32_t page, Rect r) {
  for (const auto& b : bars) {
    if (b.page != page) continue;
    const Rect s{r.x0 + b.box.x0 * r.width(), r.y0 + b.box.y0 * r.height() - 6, r.x0 + b.box.x1 * r.width(),
                 r.y0 + b.box.y1 * r.height() + 6};
    p.add(fill(s, 3, kRed.wash));
    dashed_rect(p, s, 1.25f, kRed.outline);
  }
}

std::vector<std::array<float, 3>> suspect_marks(const UnreadableBar& bar, Rect r) {
  // A quarter of the staff's height, the gap between two of its five lines. A staff from 0.20 to
  // 0.24 on a 1000-pixel page gives 10, hence circles of radius 6 that absorb later points closer
  // than 5.
  const float c = (bar.staff_bottom - bar.staff_top) * 0.25f * r.height();
  // Where the reader stopped understanding the bar (on its staff's middle line), then the heads
  // it left out.
  std::vector<std::array<float, 2>> suspects;
  if (bar.culprit_x) suspects.push_back({*bar.culprit_x, (bar.staff_top + bar.staff_bottom) / 2});
  for (const auto& [x, y] : bar.left_out) suspects.push_back({x, y});
  std::vector<std::array<float, 3>> out;
  for (const auto& p : suspects) {
    const float x = r.x0 + p[0] * r.width(), y = r.y0 + p[1] * r.height();
    // The comparison is with circles already kept, so the earlier point wins: the culprit goes in
    // first, and a left-out head beside it gets no ring of its own.
    const bool near = std::any_of(out.begin(), out.end(),
                                  [&](const auto& k) { return std::hypot(k[0] - x, k[1] - y) < 0.5f * c; });
    if (!near) out.push_back({x, y, 0.6f * c});
  }
  return out;
}


std::vector<PaintedMark> paint_unverified_marks(const Painter& p, const std::vector<UnreadableBar>& bars, Rect r) {
  std::vector<PaintedMark> marks;
  for (const auto& b : bars) {
    const auto& f = b.partial ? kAmber : kRed;
    const Rect box{r.x0 + b.x0 * r.width(), r.y0 + b.staff_top * r.height() - 6, r.x0 + b.x1 * r.width(),
                   r.y0 + b.staff_bottom * r.height() + 6};
    std::string tag;
    // A fixed bar gets only a thin solid outline, with no wash or rings, but it still has a tag
    // and an entry in the result.
    if (b.fixed) {
      p.add(outline(box, 3, 0.75f, f.outline));
      tag = fmt::format("Bar {} \u00b7 fixed", b.bar);
    } else {
      p.add(fill(box, 3, f.wash));
      dashed_rect(p, box, 1.25f, f.outline);
      for (const auto& k : suspect_marks(b, r))
        p.add({ShapeKind::Ring, {}, k[2], 2, f.text, {{k[0], k[1]}}, {}, 0});
      tag = unverified_tag(b);
    }
    const auto t = p.measure_text(tag, 10);
    // The tag hangs 3 pixels below the box and is 10 wider and 4 taller than its text, so a 60 by
    // 12 text makes a 70 by 16 tag with round ends of radius 8.
    const Rect tag_rect{box.x0 + 2, box.y1 + 3, box.x0 + 2 + t[0] + 10, box.y1 + 3 + t[1] + 4};
    p.add(fill(tag_rect, tag_rect.height() / 2, f.fill));
    p.add(outline(tag_rect, tag_rect.height() / 2, 0.75f, f.outline));
    p.add(text({tag_rect.x0 + 5, tag_rect.y0 + 2}, t, tag, 10, f.text));
    marks.push_back({b, box, tag_rect});
  }
  return marks;
}

std::optional<Tooltip> unverified_tooltip(const std::vector<PaintedMark>& marks, std::optional<Vec2> pointer) {
  if (!pointer) return std::nullopt;
  // The first match in painting order wins where marks overlap. The small gap between a box and
  // its tag belongs to neither, so the tooltip goes away there.
  for (const auto& mark : marks) {
    if (mark.bar.fixed) continue;
    if (!mark.box.contains(*pointer) && !mark.tag.contains(*pointer)) continue;
    auto [title, body] = unverified_tip(mark.bar);
    return Tooltip{fmt::format("audition_unverified{}", mark.bar.bar), std::move(title), std::move(body)};
  }
  return std::nullopt;
}

std::vector<PaintedMark> paint_unverified(const UnverifiedUi& ui, const Painter& p,
                                          const std::vector<UnreadableBar>& bars, Rect page) {
  std::vector<PaintedMark> marks = paint_unverified_marks(p, bars, page);
  if (ui.show_tooltip)
    if (const auto tip = unverified_tooltip(marks, ui.pointer)) ui.show_tooltip(*tip);
  return marks;
}

std::pair<std::string, std::string> unverified_tip(const UnreadableBar& bar) {
  // An absent fill compares unequal, so the bar is described as resting. The question about the
  // thumbs is added for any fill that is present, not just partial notes.
  const bool partial = bar.fill == "partial_notes";
  return {fmt::format("Bar {} \u00b7 unverified", bar.bar),
          fmt::format("We couldn't fully read this bar ({}), {}.{}", spaced(bar.reason),
                      partial ? "so it plays what we could read of it" : "so it rests for the bar's length",
                      bar.fill ? " Did it sound right? Tell us with the thumbs above the bar." : "")};
}

void paint_play_badge(const Painter& p, Rect rect, bool playing, Rgba c) {
  // The radius comes from the width alone; the height only places the centre, so a rectangle that
  // is not square still gives a round badge.
  const float r = rect.width() / 2, cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
  p.add({ShapeKind::Circle, {}, r, 0, c, {{cx, cy}}, {}, 0});
  if (playing) {
    const float w = 0.24f * r, h = 0.8f * r;
    // The two pause bars. At radius 11 each is 2.64 wide and 8.8 tall, centred 2.42 either side of
    // the middle.
    for (float side : {-1.0f, 1.0f}) {
      const float mx = cx + side * 0.22f * r;
      p.add(fill({mx - w / 2, cy - h / 2, mx + w / 2, cy + h / 2}, 0, kLight));
    }
  } else {
    // The tip reaches further right than the base does left, which puts the triangle's centre of
    // mass almost exactly on the circle's centre.
    p.add(triangle({cx - 0.3f * r, cy - 0.45f * r}, {cx + 0.5f * r, cy}, {cx - 0.3f * r, cy + 0.45f * r}, kLight));
  }
}

void paint_selection_label_at(const Painter& p, Rect s, int kind, bool playing, const std::string& label, Rgba c,
                              float y) {
  Rgba label_colour = c;
  // Kind 0 is a dashed neutral frame and kind 2 a thin solid one. Any other value takes the accent
  // colour, and only that branch has a wash and a play badge.
  if (kind == 0) {
    dashed_rect(p, s, 1.5f, kNeutral);
    label_colour = kNeutral;
  } else if (kind == 2) {
    p.add(outline(s, 0, 1.0f, kNeutral));
    label_colour = kNeutral;
  } else {
    p.add(fill(s, 0, scaled(c, 0.08f)));
    p.add(outline(s, 0, 2.0f, c));
    // The badge is a 22-pixel square above the selection, flush with its right edge: a selection
    // with its top-right corner at (300, 200) puts it from (278, 174) to (300, 196).
    paint_play_badge(p, {s.x1 - 22, s.y0 - 4 - 22, s.x1, s.y0 - 4}, playing, c);
  }
  if (label.empty()) return;
  const auto t = p.measure_text(label, 11);
  const float h = t[1] + 2;
  // y is the label's bottom edge, chosen by the caller; the pill grows upward from it and starts
  // at the selection's left side.
  p.add(fill({s.x0, y - h, s.x0 + t[0] + 8, y}, 0, kLabelPill));
  p.add(text({s.x0 + 4, y - h + 1}, t, label, 11, label_colour));
}

theme::Shapes to_theme(const Shapes& shapes) {
  theme::Shapes out;
  const auto col = [](Rgba c) { return theme::rgba(c[0], c[1], c[2], c[3]); };
  const auto rect = [](Rect r) { return theme::Rect{{r.x0, r.y0}, {r.x1, r.y1}}; };
  for (const auto& s : shapes) {
    switch (s.kind) {
      case ShapeKind::Fill: out.push_back(theme::RectShape{rect(s.rect), s.radius, col(s.color), {}}); break;
      case ShapeKind::Outline:
        out.push_back(theme::RectShape{rect(s.rect), s.radius, theme::kTransparent, {s.width, col(s.color)}});
        break;
      case ShapeKind::DashedOutline: {
        const theme::Stroke st{s.width, col(s.color)};
        const theme::Vec2 a{s.rect.x0, s.rect.y0}, b{s.rect.x1, s.rect.y0}, c{s.rect.x1, s.rect.y1},
            d{s.rect.x0, s.rect.y1};
        // Each side is dashed separately, going round the corners in order, so the pattern starts
        // afresh at every corner. The shape's corner radius is not used.
        theme::dashed_line(out, a, b, 6, 4, st);
        theme::dashed_line(out, b, c, 6, 4, st);
        theme::dashed_line(out, c, d, 6, 4, st);
        theme::dashed_line(out, d, a, 6, 4, st);
        break;
      }
      case ShapeKind::Circle:
        if (!s.points.empty())
          out.push_back(theme::CircleShape{{s.points[0][0], s.points[0][1]}, s.radius, col(s.color), {}});
        break;
      case ShapeKind::Ring:
        if (!s.points.empty())
          out.push_back(
              theme::CircleShape{{s.points[0][0], s.points[0][1]}, s.radius, theme::kTransparent, {s.width, col(s.color)}});
        break;
      case ShapeKind::Triangle: {
        theme::PathShape p;
        for (const auto& q : s.points) p.points.push_back({q[0], q[1]});
        p.closed = true;
        p.fill = col(s.color);
        out.push_back(std::move(p));
        break;
      }
      case ShapeKind::Text:
        if (s.font_size > 0)
          out.push_back(theme::TextShape{{s.rect.x0, s.rect.y0}, {0, 0}, s.text, s.font_size,
                                         s.serif ? theme::Family::Serif : theme::Family::Proportional, col(s.color)});
        break;
      // Drawn straight into the output list, so the icon keeps its place among the shapes before
      // and after it.
      case ShapeKind::BarFixerIcon:
        theme::icon_bar_fixer(out, {{s.rect.x0, s.rect.y0}, {s.rect.x1, s.rect.y1}}, col(s.color));
        break;
    }
  }
  return out;
}

}  // namespace client::tools::audition
