#pragma once
// The passage audition's marks on the page, as shapes for the painter: the dial that follows the
// notes being played, the playhead, the tapped note's preview, doubtful and unverified bars with
// their tags, rings and tooltips, the play badge and the selection label.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "shared/src/audition/unreadable_bar.hpp"
#include "shared/src/bar_verdict/report.hpp"

namespace client::tools::audition {

using Vec2 = std::array<float, 2>;
using Rgba = std::array<std::uint8_t, 4>;  // premultiplied

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool contains(Vec2 p) const { return p[0] >= x0 && p[0] <= x1 && p[1] >= y0 && p[1] <= y1; }
  bool operator==(const Rect&) const = default;
};

// BarFixerIcon: the Bar Fixer's icon painted inside the rectangle, in the colour.
enum class ShapeKind { Fill, Outline, DashedOutline, Circle, Ring, Triangle, Text, BarFixerIcon };
struct Shape {
  ShapeKind kind = ShapeKind::Fill;
  Rect rect;             // rectangles and the text's box
  float radius = 0;      // corner radius, or the circle's radius
  float width = 0;       // stroke width
  Rgba color{};
  std::vector<Vec2> points;  // a triangle's corners; a circle's centre
  std::string text;
  float font_size = 0;
  bool serif = false;  // a text in the serif text face
  bool operator==(const Shape&) const = default;
};
using Shapes = std::vector<Shape>;

// The laid-out size of a text at a font size; the painter's own fonts measure it.
using Measure = std::function<Vec2(const std::string&, float size)>;
// A text's size as the measure gives it; nothing without a measure.
Vec2 measure(const Measure& m, const std::string& text, float size);

inline constexpr Rgba kLight = {0xFB, 0xF7, 0xEE, 0xFF};

// What the audition's marks are painted with: a painter restricted to a part of the screen (the
// page, as far as it is shown; unbounded unless given), with the fonts that measure its texts and
// the time of the frame it paints (seconds, on the clock a tapped note is stamped with). A shape
// that lies wholly outside that part is clipped away, and whoever draws the shapes cuts those
// that reach past it at its edge; a painter whose part is empty keeps no shape at all, while the
// painters still lay out their texts and return the rectangles they would have painted.
struct Painter {
  static constexpr float kFar = std::numeric_limits<float>::infinity();
  Shapes& out;
  Measure measure;
  Rect clip{-kFar, -kFar, kFar, kFar};
  double time = 0;

  bool visible() const { return clip.x0 < clip.x1 && clip.y0 < clip.y1; }
  // Keeps the shape when it can show.
  void add(Shape s) const;
  Vec2 measure_text(const std::string& text, float size) const { return audition::measure(measure, text, size); }
};
// The part of the screen a page's painter may paint: the page's rectangle within what is shown.
Rect page_clip(Rect page, Rect shown);

struct DialRecord {
  std::string names;
  float x = 0, y = 0, y_top = 0, y_bottom = 0, band_top = 0, band_bottom = 0;
};
struct Playhead {
  std::vector<std::string> names;
  float x = 0, y = 0, y_top = 0, y_bottom = 0, band_top = 0, band_bottom = 0;
};
struct NotePreview {
  std::string name;
  double tapped_at = 0;   // seconds, the caller's clock
  double duration = 0;    // seconds
  float x = 0, y = 0;
};
struct DoubtfulBar {
  std::uint32_t page = 0;
  Rect box;  // page-normalised
};
using UnreadableBar = shared::audition::UnreadableBar;
struct PaintedMark {
  UnreadableBar bar;
  Rect box;
  Rect tag;
};

Rgba scaled(Rgba c, float f);

void paint_dial(const Painter& p, const DialRecord& d, Rect page, Rgba c, float pulse);
// A playhead's line on the page rectangle: its x, and its top and bottom over the bar's notes and,
// when the point has one, the bar's band.
struct PlayheadLine {
  float x = 0, top = 0, bottom = 0;
};
PlayheadLine playhead_line(float x, float y_top, float y_bottom, float band_top, float band_bottom, Rect page);
Rect paint_score_playhead(const Painter& painter, const Playhead& p, Rect page, Rgba c);
// Faded over its last 0.3 s by the painter's time.
void paint_note_preview(const Painter& painter, const NotePreview& p, Rect page, Rgba c);
void dashed_rect(const Painter& p, Rect r, float width, Rgba c);
void paint_score_doubtful(const Painter& p, const std::vector<DoubtfulBar>& bars, std::uint32_t page, Rect r);
// Circles (centre x, centre y, radius), a point too close to a kept one skipped.
std::vector<std::array<float, 3>> suspect_marks(const UnreadableBar& bar, Rect page);
using shared::audition::unverified_tag;
std::vector<PaintedMark> paint_unverified_marks(const Painter& p, const std::vector<UnreadableBar>& bars, Rect page);
// The tooltip (id, title, body) of the mark under the pointer, if any.
struct Tooltip {
  std::string id, title, body;
  bool operator==(const Tooltip&) const = default;
};
std::optional<Tooltip> unverified_tooltip(const std::vector<PaintedMark>& marks, std::optional<Vec2> pointer);
// What the unverified bars' painting asks of the window: the pointer while it hovers the page,
// and the showing of a tooltip at the pointer.
struct UnverifiedUi {
  std::optional<Vec2> pointer;
  std::function<void(const Tooltip&)> show_tooltip;
};
// The unverified bars' marks, then the tooltip of the bar (not a fixed one) under the pointer.
std::vector<PaintedMark> paint_unverified(const UnverifiedUi& ui, const Painter& p,
                                          const std::vector<UnreadableBar>& bars, Rect page);
std::pair<std::string, std::string> unverified_tip(const UnreadableBar& bar);
void paint_play_badge(const Painter& p, Rect r, bool playing, Rgba c);
void paint_selection_label_at(const Painter& p, Rect s, int kind, bool playing, const std::string& label,
                              Rgba c, float y);

// The shapes in the toolkit's vocabulary (dashed outlines as dashes of 6 with gaps of 4; texts
// anchored at their top-left corner). The bar fixer's icon is left to the caller.
theme::Shapes to_theme(const Shapes& shapes);

}  // namespace client::tools::audition
