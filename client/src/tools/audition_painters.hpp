#pragma once
// The passage audition's marks on the page, as shapes for the painter: the dial that follows the
// notes being played, the playhead, the tapped note's preview, doubtful and unverified bars with
// their tags, rings and tooltips, the play badge and the selection label.
#include <array>
#include <cstdint>
#include <functional>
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

void paint_dial(Shapes& out, const Measure& m, const DialRecord& d, Rect page, Rgba c, float pulse);
// A playhead's line on the page rectangle: its x, and its top and bottom over the bar's notes and,
// when the point has one, the bar's band.
struct PlayheadLine {
  float x = 0, top = 0, bottom = 0;
};
PlayheadLine playhead_line(float x, float y_top, float y_bottom, float band_top, float band_bottom, Rect page);
Rect paint_score_playhead(Shapes& out, const Measure& m, const Playhead& p, Rect page, Rgba c);
void paint_note_preview(Shapes& out, const Measure& m, const NotePreview& p, double now, Rect page, Rgba c);
void dashed_rect(Shapes& out, Rect r, float width, Rgba c);
void paint_score_doubtful(Shapes& out, const std::vector<DoubtfulBar>& bars, std::uint32_t page, Rect r);
// Circles (centre x, centre y, radius), a point too close to a kept one skipped.
std::vector<std::array<float, 3>> suspect_marks(const UnreadableBar& bar, Rect page);
using shared::audition::unverified_tag;
std::vector<PaintedMark> paint_unverified_marks(Shapes& out, const Measure& m, const std::vector<UnreadableBar>& bars,
                                                Rect page);
// The tooltip (id, title, body) of the mark under the pointer, if any.
struct Tooltip {
  std::string id, title, body;
  bool operator==(const Tooltip&) const = default;
};
std::optional<Tooltip> unverified_tooltip(const std::vector<PaintedMark>& marks, std::optional<Vec2> pointer);
std::pair<std::string, std::string> unverified_tip(const UnreadableBar& bar);
void paint_play_badge(Shapes& out, Rect r, bool playing, Rgba c);
void paint_selection_label_at(Shapes& out, const Measure& m, Rect s, int kind, bool playing, const std::string& label,
                              Rgba c, float y);

// The shapes in the toolkit's vocabulary (dashed outlines as dashes of 6 with gaps of 4; texts
// anchored at their top-left corner). The bar fixer's icon is left to the caller.
theme::Shapes to_theme(const Shapes& shapes);

}  // namespace client::tools::audition
