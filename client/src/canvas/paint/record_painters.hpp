#pragma once
// Painters of laid-out records: guides and diagrams from their layouts, metric rulers from theirs
// (laid out in the page's own frame and turned with the view, so a ruler keeps its length under
// any quarter turn), and the text stamps of guitar fingering, string numbers and accidentals.
#include <optional>
#include <string>

#include "client/src/geometry/geometry.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/model/stamps.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"
#include "shared/src/metric_ruler/metric_ruler.hpp"
#include "shared/src/metric_ruler/ruler_layout.hpp"
#include "shared/src/violin_guide/guide_layout.hpp"

namespace client::canvas::paint {

// Bands in their own colours, strokes (solid or dashed), dots and centred texts, a layout
// point p standing at origin + p × scale.
void paint_guide_layout(Shapes& out, const shared::violin_guide::GuideLayout& layout, RecordColor color, Vec2 origin,
                        float scale);

// The colour of a ruler part by its tone: the ruler's own for ink, fixed ones for the others.
Color32 ruler_tone_color(shared::metric_ruler::LineTone tone, RecordColor ruler);

// Maps a point of the ruler's layout (page points from its origin, in the page's own frame) to
// the screen of the turned view.
struct RulerPlacement {
  const PageFrame& frame;
  geometry::Rotation turn;
  Vec2 origin;     // canonical page points
  Vec2 page_size;  // canonical page size in page points
  Vec2 map(Vec2 p) const;
};
RulerPlacement ruler_placement(const PageFrame& frame, geometry::Rotation turn, RecordPoint start, RecordPoint end,
                               float* length);

}  // namespace client::canvas::paint

namespace client::canvas::metric_ruler_painter {

using paint::Rect;
using paint::RecordColor;
using paint::RulerPlacement;
using paint::Shapes;

// The ruler's layout: the plain ruler, or with a custom rhythm its two rhythm rails with their
// beams (the stored overrides, or none, applied).
shared::metric_ruler::RulerLayout metric_ruler_layout(const shared::metric_ruler::MetricRulerData& ruler,
                                                      const std::optional<shared::metric_ruler::CustomRhythm>& rhythm,
                                                      const std::optional<shared::metric_ruler::BeamOverrides>& beams,
                                                      float length, float size);

// Paints the layout; returns the screen rectangle it covers.
Rect paint_metric_ruler(Shapes& out, const shared::metric_ruler::RulerLayout& layout, RecordColor color,
                        const RulerPlacement& at, float length);

}  // namespace client::canvas::metric_ruler_painter

namespace client::canvas::paint {

// A stored ruler (canonical points) with its playhead phase when the click track plays it.
struct RulerPaint {
  std::optional<float> playhead_phase;
  bool selected = false;
};
Rect paint_ruler(const PageFrame& f, geometry::Rotation turn, const shared::metric_ruler::MetricRulerData& ruler,
                 const std::optional<shared::metric_ruler::CustomRhythm>& rhythm,
                 const std::optional<shared::metric_ruler::BeamOverrides>& beams, const RulerPaint& how, Shapes& out);

// The text of a fingering, string or accidental stamp.
std::string stamp_text(model::ZorvFinger f);
std::string stamp_text(model::LhFinger f);
std::string stamp_text(model::StringNumber n);
std::string stamp_text(model::Accidental a);

// A text stamp centred on its point by its ink; with a ring size the circle of a string number
// around it (radius 0.7 and outline 0.08 of that size). `ink` is the glyph's key in the measured
// ink table (its half extents are fractions of `stamp_px`). Returns the rectangle the selection
// box frames: the text's ink (the ring's square joined to it).
Rect paint_text_stamp(Shapes& out, Vec2 c, const std::string& text, float text_px, Color32 color,
                      std::optional<float> ring_px, bool selected, std::optional<std::string> ink = std::nullopt,
                      float stamp_px = 0);
void paint_stamp(const PageFrame& f, const model::ZorvStampData& s, bool selected, Shapes& out);
void paint_stamp(const PageFrame& f, const model::LhStampData& s, bool selected, Shapes& out);
void paint_stamp(const PageFrame& f, const model::StringStampData& s, bool selected, Shapes& out);
void paint_stamp(const PageFrame& f, const model::AccidentalStampData& s, bool selected, Shapes& out);

// A guitar chord diagram with its box's top-left corner at `at` and size `s` (screen points): the
// string grid under its open and muted marks, the nut or the position numeral, the barre, the
// dots with their finger numbers and the badge of an unusual tuning, in the record's colour.
void paint_fretboard_diagram(Shapes& out, const model::FretboardDiagramData& d, Vec2 at, float s);
// A piano touch or harmony mark laid out around `c` at size `px`; returns the rectangle it covers.
Rect paint_piano_mark(Shapes& out, const shared::piano_keyboard::PianoMarkData& mark, RecordColor color, Vec2 c,
                      float px);

// The blue frame around a chosen markup, `margin` outside its rectangle.
void paint_selection_box(Shapes& out, const Rect& r, float margin);

}  // namespace client::canvas::paint
