/*
 * Turns decoded marks into theme shapes appended to the caller's list, in screen coordinates.
 * Positions go through a PageFrame or a RulerPlacement, while sizes, widths and radii are
 * multiplied by a scale separately. A ruler is placed first, which yields its length, then laid
 * out in page points, and only then mapped to the screen. The text stamps meet in one painter that
 * also measures the ink for the selection box. Shapes are appended in painting order, so the order
 * of the pushes matters when shapes overlap.
 */
#include "client/src/canvas/paint/record_painters.hpp"

#include <algorithm>
#include <cmath>

#include "shared/src/fretboard/fretboard_geometry.hpp"
#include "shared/src/metric_ruler/beams.hpp"
#include "shared/src/piano_interactive/piano_interactive.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"
#include "shared/src/stamp_ink/stamp_ink.hpp"
#include "base/src/fields.hpp"
#include "client/src/theme/draw.hpp"

namespace client::canvas::paint {

namespace mr = shared::metric_ruler;

// Positions, stroke widths, dot radii and text sizes all take the same scale, so a layout already
// made in screen units is painted with scale 1, as paint_piano_mark does. The given colour serves
// strokes, dots and texts; bands go in first, beneath them.
void paint_guide_layout(Shapes& out, const shared::violin_guide::GuideLayout& layout, RecordColor color, Vec2 origin,
                        float scale) {
  const Color32 c = record_color(color);
  auto map = [&](shared::violin_guide::Vec2 p) { return origin + Vec2{p[0], p[1]} * scale; };
  for (const auto& r : layout.bands) {
    out.push_back(
        theme::RectShape{{map({r.left, r.top}), map({r.right, r.bottom})}, 0, record_color(r.colour), {}});
  }
  for (const auto& s : layout.strokes) {
    const theme::Stroke stroke{s.width * scale, c};
    if (!s.dashed) {
      theme::PathShape path;
      for (const auto& p : s.points) path.points.push_back(map(p));
      path.stroke = stroke;
      out.push_back(std::move(path));
      continue;
    }
    // Dashes run on along the polyline across its corners, starting with a dash.
    const float w = std::max(s.width, 1.0f);
    std::vector<Vec2> points;
    points.reserve(s.points.size());
    for (const auto& p : s.points) points.push_back(map(p));
    // The dash pattern follows the stroke's width but treats widths under 1 as 1, so thin lines
    // keep visible dashes. A width of 0.5 at scale 2 is drawn 1 wide with dashes of 8 and gaps of
    // 6.
    theme::dashed_path(out, points, 4 * w * scale, 3 * w * scale, stroke);
  }
  for (const auto& d : layout.dots) out.push_back(theme::CircleShape{map(d.centre), d.radius * scale, c, {}});
  // A label is centred by its visible ink, so "sul G" sits on its mark rather than on its line box.
  for (const auto& l : layout.texts) {
    theme::TextShape text{map(l.centre), {0.5f, 0.5f}, l.text, l.size * scale, theme::Family::Proportional, c};
    text.ink_aligned = true;
    out.push_back(std::move(text));
  }
}

Color32 ruler_tone_color(mr::LineTone tone, RecordColor ruler) {
  switch (tone) {
    case mr::LineTone::Ink: return record_color(ruler);
    case mr::LineTone::Guide: return theme::rgb(196, 187, 181);
    case mr::LineTone::Upper: return theme::rgb(77, 150, 255);
    case mr::LineTone::Lower: return theme::rgb(232, 168, 56);
    // Any tone without a case of its own ends up in this red.
    default: return theme::rgb(220, 20, 60);
  }
}

// Layout points are added to the origin in canonical page points, divided by the canonical page
// size, turned, and only then given to the frame. With origin (100, 200), p (20, 0) and a page of
// 600 × 800, the normalised point before the turn is (0.2, 0.25). Turning after the division is
// what lets the layout ignore the view's rotation.
Vec2 RulerPlacement::map(Vec2 p) const {
  const Vec2 q = origin + p;
  const geometry::NormPoint v = turn.to_view_point(q.x / page_size.x, q.y / page_size.y);
  return frame.norm({v.x, v.y});
}

// The result keeps a reference to the frame, so it must not outlive it. `length` may be null when
// the caller needs only the placement.
RulerPlacement ruler_placement(const PageFrame& f, geometry::Rotation turn, RecordPoint start, RecordPoint end, float* length) {
  // The page in its own frame: a quarter turn swaps the view's sides.
  const Vec2 view = f.page_points();
  // A view of 800 × 600 after one quarter turn belongs to a page of 600 × 800; after two, the
  // sides stay as they are.
  const Vec2 size = turn.quarter_turns % 2 ? Vec2{view.y, view.x} : view;
  // Only the horizontal distance counts, so the ruler is level in the page's own frame, and the
  // end's height is ignored. From x 0.7 to 0.2 on a page 600 wide the length is 300.
  if (length) *length = std::abs(end[0] - start[0]) * size.x;
  // The origin is the left end whichever way the ruler was drawn (x 120 in that example), at the
  // start point's height.
  return RulerPlacement{f, turn, {std::min(start[0], end[0]) * size.x, start[1] * size.y}, size};
}

// The length stays in page points through the layout and the mapping; stroke widths and text sizes
// are scaled to the screen at painting. The returned rectangle covers the layout only, not the
// playhead or the handles.
Rect paint_ruler(const PageFrame& f, geometry::Rotation turn, const mr::MetricRulerData& ruler,
                 const std::optional<mr::CustomRhythm>& rhythm, const std::optional<mr::BeamOverrides>& beams,
                 const RulerPaint& how, Shapes& out) {
  float length = 0;
  const RulerPlacement at = ruler_placement(f, turn, ruler.start, ruler.end, &length);
  const mr::RulerLayout layout = metric_ruler_painter::metric_ruler_layout(ruler, rhythm, beams, length, ruler.size);
  const Rect covered = metric_ruler_painter::paint_metric_ruler(out, layout, ruler.color, at, length);
  if (how.playhead_phase) {
    // The phase is a fraction of the length, clamped so the playhead stays on the ruler: 0.25 of a
    // length of 400 stands at 100.
    const float p = std::clamp(*how.playhead_phase, 0.0f, 1.0f);
    out.push_back(theme::LineShape{at.map({p * length, layout.top}), at.map({p * length, layout.bottom}),
                                   theme::Stroke{1.5f * f.scale(), theme::rgba(43, 162, 86, 230)}});
  }
  if (how.selected) {
    // Handles sit at the record's own start and end, which may be reversed. For a ruler drawn from
    // x 0.7 to 0.2 on a page 600 wide, the start handle is at 420 - 120 = 300 and the end handle
    // at 0.
    out.push_back(handle_ring(at.map({ruler.start[0] * at.page_size.x - at.origin.x, 0})));
    out.push_back(handle_ring(at.map({ruler.end[0] * at.page_size.x - at.origin.x, 0})));
  }
  return covered;
}

std::string stamp_text(model::ZorvFinger f) { return std::string(model::label(f)); }
std::string stamp_text(model::LhFinger f) { return std::string(model::label(f)); }
std::string stamp_text(model::StringNumber n) { return std::string(model::label(n)); }
std::string stamp_text(model::Accidental a) { return std::string(model::label(a)); }

// The fill is transparent so the framed mark stays visible whichever of the two is pushed first.
void paint_selection_box(Shapes& out, const Rect& r, float margin) {
  out.push_back(theme::RectShape{r.expand(margin, margin), 2, theme::kTransparent, theme::Stroke{1.5f, kSelectionBlue}});
}

// The ring goes in before the text. The rectangle is then chosen from three sources in turn: the
// measured box, the ink table, and an estimate by character count.
Rect paint_text_stamp(Shapes& out, Vec2 c, const std::string& text, float text_px, Color32 color,
                      std::optional<float> ring_px, bool selected, std::optional<std::string> ink, float stamp_px) {
  if (ring_px) {
    out.push_back(theme::CircleShape{c, 0.7f * *ring_px, theme::kTransparent, theme::Stroke{0.08f * *ring_px, color}});
  }
  theme::TextShape t{c, {0.5f, 0.5f}, text, text_px, theme::Family::Proportional, color};
  t.ink_aligned = true;  // centred by its visible ink, as its box is measured
  // The text's ink: the box the painter will place it in, measured in the fonts it is drawn in;
  // while no fonts are built, its half extents from the measured table, where the glyph is
  // there, else 0.3 of its size either side per character and half its size up and down.
  const std::optional<Rect> placed = theme::ink_aligned_box(t.pos, t.anchor, t.text, t.size, t.family);
  // The box has to be measured before this move, which hands the text over to the list.
  out.push_back(std::move(t));
  Rect r;
  if (placed) {
    r = *placed;
  } else if (const auto half = ink ? shared::stamp_ink::glyph_ratio(*ink) : std::nullopt) {
    // The ratios are fractions of stamp_px, not text_px, as the two differ for the string X.
    // Ratios of 0.3 and 0.5 at a stamp size of 20 give a box 12 wide and 20 high.
    r = Rect{{c.x - half->first * stamp_px, c.y - half->second * stamp_px},
             {c.x + half->first * stamp_px, c.y + half->second * stamp_px}};
  } else {
    std::size_t glyphs = 0;
    // UTF-8 continuation bytes are left out, so a three-byte sharp sign counts as one character.
    // One character at size 20 gives a box 12 wide and 20 high, and an empty text is counted as
    // one so the box never collapses.
    for (char ch : text) glyphs += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
    const float half_w = 0.3f * text_px * float(std::max<std::size_t>(1, glyphs));
    r = Rect{{c.x - half_w, c.y - 0.5f * text_px}, {c.x + half_w, c.y + 0.5f * text_px}};
  }
  if (ring_px) {
    // The square around the ring is joined to the text's box, so text wider than the ring still
    // widens the frame.
    const float k = 0.7f * *ring_px;
    r = Rect{{std::min(r.min.x, c.x - k), std::min(r.min.y, c.y - k)},
             {std::max(r.max.x, c.x + k), std::max(r.max.y, c.y + k)}};
  }
  if (selected) paint_selection_box(out, r, 0);
  return r;
}

namespace {
// The key of a stamp's glyph in the measured ink table: its family and its variant's name.
template <class E>
std::string ink_key(std::string_view family, E value) {
  // The enum's value is used as an index into its names, so the two must run in the same order
  // from zero. A value past the last name gives a key ending in "?" instead of reading beyond the
  // list.
  const auto names = base::enum_names<E>();
  const auto i = static_cast<std::size_t>(value);
  return std::string(family) + ":" + std::string(i < names.size() ? names[i] : std::string_view("?"));
}
}  // namespace

// The stored size times the page scale serves both as the text size and as the base of the ink
// ratios.
void paint_stamp(const PageFrame& f, const model::ZorvStampData& s, bool selected, Shapes& out) {
  const float px = s.size * f.scale();
  paint_text_stamp(out, f.norm(s.pos), stamp_text(s.finger), px, record_color(s.color), std::nullopt, selected,
                   ink_key("zorv", s.finger), px);
}
void paint_stamp(const PageFrame& f, const model::LhStampData& s, bool selected, Shapes& out) {
  const float px = s.size * f.scale();
  paint_text_stamp(out, f.norm(s.pos), stamp_text(s.finger), px, record_color(s.color), std::nullopt, selected,
                   ink_key("lh", s.finger), px);
}
void paint_stamp(const PageFrame& f, const model::StringStampData& s, bool selected, Shapes& out) {
  const float px = s.size * f.scale();
  // X has no ring and is drawn larger, yet its ink ratios still refer to px. At px 20 its text is
  // 24, while a ringed number has text of 19 in a ring of radius 14.
  if (s.number == model::StringNumber::X) {
    paint_text_stamp(out, f.norm(s.pos), "X", 1.2f * px, record_color(s.color), std::nullopt, selected,
                     std::string("string:X"), px);
  } else {
    // No ink key is passed, so without fonts the number's own box is the per-character estimate,
    // joined to the ring's square.
    paint_text_stamp(out, f.norm(s.pos), stamp_text(s.number), 0.95f * px, record_color(s.color), px, selected);
  }
}
void paint_stamp(const PageFrame& f, const model::AccidentalStampData& s, bool selected, Shapes& out) {
  const float px = s.size * f.scale();
  paint_text_stamp(out, f.norm(s.pos), stamp_text(s.accidental), px, record_color(s.color), std::nullopt, selected,
                   ink_key("accidental", s.accidental), px);
}

// All measures are fractions of `s`, the width of the grid across its six strings. At size 100 a
// fret is 28 high, so four frets make a grid of 112. Lines come first, then the barre, the dots
// and their numbers over them.
void paint_fretboard_diagram(Shapes& out, const model::FretboardDiagramData& d, Vec2 at, float s) {
  namespace fb = shared::fretboard;
  const Color32 c = record_color(d.color);
  // The clamped count bounds the grid and also decides which barre and dots are shown.
  const int frets = fb::clamp_frets(d.num_frets);
  // The grid's offset inside the box depends on the starting fret and the tuning, so everything
  // below is placed from gx and gy, save the badge's height.
  const auto o = fb::grid_origin(d.starting_fret, d.tuning, s);
  const float gx = at.x + o[0], gy = at.y + o[1];
  const float f = 0.28f * s;
  const float w = std::max(0.02f * s, 0.5f);
  const auto sx = [&](int string) { return gx + fb::string_x(static_cast<std::uint8_t>(string), s); };
  const float bottom = gy + static_cast<float>(frets) * f;
  for (int string = 1; string <= 6; ++string)
    out.push_back(theme::LineShape{{sx(string), gy}, {sx(string), bottom}, {w, c}});
  for (int k = 0; k <= frets; ++k) {
    const float y = gy + static_cast<float>(k) * f;
    // Only a diagram beginning at the top of the neck has a thick nut as its first line: 7 against
    // 2 at size 100, and no thinner than 1.5 in small diagrams.
    const float width = k == 0 && d.starting_fret < 2 ? std::max(0.07f * s, 1.5f) : w;
    out.push_back(theme::LineShape{{gx, y}, {gx + s, y}, {width, c}});
  }
  // The first number is a row counted from 0 within the grid, and the other two are strings in
  // either order. Row 1 at size 100 lies at gy + 42, midway between its fret lines.
  if (d.barre && (*d.barre)[0] < frets) {
    const model::Triple& b = *d.barre;
    const float y = gy + (static_cast<float>(b[0]) + 0.5f) * f;
    const int high = std::max(b[1], b[2]), low = std::min(b[1], b[2]);
    out.push_back(theme::LineShape{{sx(high), y}, {sx(low), y}, {0.136f * s, c}});
  }
  static constexpr const char* kFingers[] = {"", "1", "2", "3", "4", "T"};
  for (const model::Triple& dot : d.dots) {
    // A dot holds string, row and finger; rows below the grid are left out.
    if (dot[1] >= frets) continue;
    const Vec2 p{sx(dot[0]), gy + (static_cast<float>(dot[1]) + 0.5f) * f};
    out.push_back(theme::CircleShape{p, 0.068f * s, c, {}});
    // This range also guards the label array. Finger 0 or a value above 5 leaves a plain dot.
    if (dot[2] >= 1 && dot[2] <= 5)
      out.push_back(theme::TextShape{p, {0.5f, 0.5f}, kFingers[dot[2]], 0.105f * s, theme::Family::Proportional,
                                     theme::rgb(0xFF, 0xFF, 0xFF)});
  }
  for (int string = 1; string <= 6; ++string) {
    const std::uint8_t mark = d.open_mute[static_cast<std::size_t>(string - 1)];
    // 1 is an open string and 2 a muted one; any other value leaves the space above the string
    // empty.
    if (mark != 1 && mark != 2) continue;
    out.push_back(theme::TextShape{{sx(string), gy - 0.095f * s}, {0.5f, 0.5f}, mark == 1 ? "O" : "X", 0.13f * s,
                                   theme::Family::Proportional, c});
  }
  // The numeral ends just left of the grid, level with the middle of the first row.
  if (auto numeral = fb::position_label(d.starting_fret))
    out.push_back(
        theme::TextShape{{gx - 0.06f * s, gy + f / 2}, {1.0f, 0.5f}, *numeral, 0.15f * s, theme::Family::Proportional, c});
  if (auto badge = fb::tuning_badge(d.tuning)) {
    // The badge's height is taken from the box's top, not the grid's, while its left edge lines up
    // with the grid.
    theme::TextShape t{{gx, at.y + 0.085f * s}, {0.0f, 0.5f}, *badge, 0.105f * s, theme::Family::Proportional, c};
    t.ink_aligned = true;
    out.push_back(std::move(t));
  }
}

Rect paint_piano_mark(Shapes& out, const shared::piano_keyboard::PianoMarkData& mark, RecordColor color, Vec2 c,
                      float px) {
  // The layout is made around (0, 0) at screen size, so painting needs only the shift to `c`, and
  // the bounds get the same shift below.
  const shared::violin_guide::GuideLayout layout = shared::piano_interactive::layout(mark.mark, {0, 0}, px);
  paint_guide_layout(out, layout, color, c, 1);
  const auto b = layout.bounds();
  return Rect{{c.x + b[0], c.y + b[1]}, {c.x + b[2], c.y + b[3]}};
}

}  // namespace client::canvas::paint

namespace client::canvas::metric_ruler_painter {

namespace mr = shared::metric_ruler;
using paint::ruler_tone_color;
using theme::Vec2;

// Everything here is in unscaled page points. Stored beam overrides matter only together with a
// custom rhythm.
mr::RulerLayout metric_ruler_layout(const mr::MetricRulerData& ruler, const std::optional<mr::CustomRhythm>& rhythm,
                                    const std::optional<mr::BeamOverrides>& beams, float length, float size) {
  // With a custom rhythm: its rhythm rail and beams, the stored joins and splits applied (none
  // stored counts as none). Without one: the plain ruler, which has no music glyphs.
  if (rhythm)
    return shared::metric_ruler_beams::beamed_layout(ruler.config, *rhythm, beams.value_or(mr::BeamOverrides{}), length,
                                                     size);
  return mr::layout(ruler.config, length, size);
}

// The placement maps positions only, so line widths and text sizes are scaled here by hand. Under
// a turned view the anchor points move round, but texts and glyphs are given no rotation.
Rect paint_metric_ruler(Shapes& out, const mr::RulerLayout& layout, RecordColor color, const RulerPlacement& at,
                        float length) {
  const float scale = at.frame.scale();
  for (const auto& l : layout.lines) {
    out.push_back(theme::LineShape{at.map({l.from[0], l.from[1]}), at.map({l.to[0], l.to[1]}),
                                   theme::Stroke{l.width * scale, ruler_tone_color(l.tone, color)}});
  }
  // Texts and glyphs are placed by their ink, so a digit or a note head stands on its rail
  // whatever the font's line box around it.
  for (const auto& t : layout.texts) {
    theme::TextShape text{at.map({t.pos[0], t.pos[1]}), t.anchor_left ? Vec2{0, 1} : Vec2{0.5f, 0}, t.text,
                          t.size * scale, theme::Family::Proportional, ruler_tone_color(t.tone, color)};
    text.ink_aligned = true;
    out.push_back(std::move(text));
  }
  for (const auto& g : layout.glyphs) {
    // A glyph marked as below hangs from its point by its top edge; otherwise it stands on the
    // point by its bottom edge.
    theme::TextShape glyph{at.map({g.pos[0], g.pos[1]}), g.below ? Vec2{0.5f, 0} : Vec2{0.5f, 1}, g.text,
                           g.size * scale, theme::Family::Smufl, ruler_tone_color(g.tone, color)};
    glyph.ink_aligned = true;
    out.push_back(std::move(glyph));
  }
  // The rectangle comes from the length and the layout's top and bottom, not from the shapes
  // painted.
  const Vec2 corners[] = {at.map({0, layout.top}), at.map({length, layout.top}), at.map({length, layout.bottom}),
                          at.map({0, layout.bottom})};
  // A turn changes which corner is top left, and a half turn makes the first one bottom right, so
  // the extremes are taken over all four.
  Rect r{corners[0], corners[0]};
  for (const Vec2& c : corners) {
    r.min = {std::min(r.min.x, c.x), std::min(r.min.y, c.y)};
    r.max = {std::max(r.max.x, c.x), std::max(r.max.y, c.y)};
  }
  return r;
}

}  // namespace client::canvas::metric_ruler_painter
