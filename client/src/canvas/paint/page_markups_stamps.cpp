// The page painting's layers of stamps, piano marks and fretboard diagrams read from the
// document.
#include "client/src/canvas/paint/page_markups_records.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/canvas/paint/string_painters.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"

namespace client::canvas::paint::markup_records {

namespace {

// The stamp type alone picks the paint_stamp overload, while decoding, the page test, visibility
// and turning all stay in for_each_record. A new stamp kind therefore needs an overload for its
// type as well as a case in the switch below.
template <class Stamp>
void stamp_layer(const RecordPass& p, int layer, Shapes& out) {
  for_each_record<Stamp>(p, layer_map(layer),
                         [&](const Stamp& s, bool selected) { paint_stamp(p.frame, s, selected, out); });
}

}  // namespace

// The type named in a case must be the one stored in that layer's map, since a buffer that does
// not decode as it is only counted and skipped. Other layer numbers add nothing.
void paint_stamps(const RecordPass& p, int layer, Shapes& out) {
  switch (layer) {
    case 20: stamp_layer<model::ZorvStampData>(p, layer, out); break;
    case 21: stamp_layer<model::LhStampData>(p, layer, out); break;
    case 22: stamp_layer<model::StringStampData>(p, layer, out); break;
    case 23: stamp_layer<model::AccidentalStampData>(p, layer, out); break;
    case 24: stamp_layer<shared::notation_stamp::NotationStampData>(p, layer, out); break;
    case 25: stamp_layer<shared::violin_stamp::ViolinStampData>(p, layer, out); break;
    case 26: stamp_layer<shared::piano_stamp::PianoStampData>(p, layer, out); break;
    default: break;
  }
}

void paint_piano_marks(const RecordPass& p, Shapes& out) {
  const PageFrame& frame = p.frame;
  for_each_record<shared::piano_keyboard::PianoMarkData>(
      p, layer_map(27),
      [&](const shared::piano_keyboard::PianoMarkData& m, bool selected) {
        // The guide-layout painter converts the stored bytes itself.
        const Rect r = paint_piano_mark(out, m, m.color, frame.norm(m.pos), m.size * frame.scale());
        // The frame uses the rectangle the painter has just returned, so the mark has to be
        // painted first.
        if (selected) paint_selection_box(out, r, 0);
      });
}

void paint_diagrams(const RecordPass& p, Shapes& out) {
  const PageFrame& frame = p.frame;
  const MarkupInput& in = p.in;
  for_each_record<model::FretboardDiagramData>(
      p, layer_map(28),
      [&](const model::FretboardDiagramData& d, bool selected) {
        // The editor over the page paints the diagram it holds.
        if (in.drawing.editing_diagram_id && *in.drawing.editing_diagram_id == d.id) return;
        // The stored position is the top-left corner of the diagram's box, not its centre.
        const Vec2 c = frame.norm(d.pos);
        const float px = d.size * frame.scale();
        if (selected) {
          // The box is computed from the same fret count, starting fret, tuning and size as the
          // diagram, so the frame follows its real extent. It is widened by 2 on each side.
          const auto box = shared::fretboard::diagram_box(d.num_frets, d.starting_fret, d.tuning, px);
          out.push_back(
              theme::RectShape{{c - Vec2{2, 2}, c + Vec2{box[0], box[1]} + Vec2{2, 2}}, 2, {}, {1.5f, kSelectionBlue}});
        }
        paint_fretboard_diagram(out, d, c, px);
      });
}

}  // namespace client::canvas::paint::markup_records
