// The page painting's layers of ink and guides read from the document: pen ink, texts, barres,
// voice highlights, ligados, metric rulers and hairpin guides.
#include "client/src/canvas/paint/page_markups_records.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/tools/voice.hpp"
#include "shared/src/metric_ruler/ruler_layout.hpp"

namespace client::canvas::paint::markup_records {

// Each case walks its layer's map and gets every record with its selected flag; a callback that
// returns early leaves just that record out.
void paint_ink(const RecordPass& p, int layer, LayerOut out) {
  const PageFrame& frame = p.frame;
  const MarkupInput& in = p.in;
  const MarksInProgress& d = in.drawing;
  switch (layer) {
    case 6:
      for_each_record<model::StrokeData>(p, layer_map(6), [&](const model::StrokeData& s, bool) {
        // A stroke still being drawn is painted at layer 31, so a stored record with the same id
        // is left out here, or it would be painted twice.
        if (d.stroke && d.stroke->id == s.id) return;
        paint_stroke(frame, s, out);
      });
      break;
    case 7:
      for_each_record<model::TextData>(p, layer_map(7), [&](const model::TextData& t, bool selected) {
        // An empty optional is unequal to every id, so no text is left out while no editor is
        // open.
        if (d.editing_text_id == t.id) return;
        paint_text(frame, t, selected, in.seams.text_box, out);
      });
      break;
    case 8:
      for_each_record<model::BarreData>(
          p, layer_map(8), [&](const model::BarreData& b, bool selected) { paint_barre(frame, b, selected, out); });
      break;
    case 9:
      for_each_record<model::VoiceHighlightData>(p, layer_map(9), [&](const model::VoiceHighlightData& v, bool selected) {
        if (!tools::voice_visible(v.voice, d.voice_filter, d.chosen_voice)) return;
        paint_voice_highlight(frame, v, selected, out);
      });
      break;
    case 10:
      for_each_record<model::LigadoData>(
          p, layer_map(10), [&](const model::LigadoData& l, bool selected) { paint_ligado(frame, l, selected, out); });
      break;
    default: break;
  }
}

// Covers the layers whose records are painted by this pass. Other numbers do nothing, even where
// layer_map names a map, as for 12, 13, 15 to 19, 29 and 30; those are left to their hooks.
void paint_records(const RecordPass& p, int layer, LayerOut out) {
  if (layer >= 6 && layer <= 10) paint_ink(p, layer, out);
  else if (layer == 11) paint_rulers(p, out.shapes);
  else if (layer == 14) paint_hairpins(p, out.shapes);
  else if (layer >= 20 && layer <= 26) paint_stamps(p, layer, out.shapes);
  else if (layer == 27) paint_piano_marks(p, out.shapes);
  else if (layer == 28) paint_diagrams(p, out.shapes);
}

void paint_rulers(const RecordPass& p, Shapes& out) {
  const PageFrame& frame = p.frame;
  const MarkupInput& in = p.in;
  const MarksInProgress& d = in.drawing;
  namespace mr = shared::metric_ruler;
  // Each ruler is laid out level along the frame its ends are level in, then turned to the page
  // as shown.
  for_each_record<mr::MetricRulerData>(
      p, layer_map(11),
      [&](const mr::MetricRulerData& shown, bool selected) {
        // From here on the levelled copy is used for everything, and to_shown goes to the painter
        // to turn the result back to the page as shown.
        const notation_tools::LevelRuler level = notation_tools::level_ruler(shown, in.turn);
        const mr::MetricRulerData& r = level.ruler;
        // Rhythm and beams are looked up by the ruler's id in the pass's own transaction, so they
        // match the ruler just read.
        const auto rhythm = notation_tools::rhythm_in(p.txn, r.id);
        const auto beams = notation_tools::beams_in(p.txn, r.id);
        RulerPaint how;
        how.selected = selected;
        // For other rulers the phase keeps its default.
        if (d.playing_ruler == r.id) how.playhead_phase = d.ruler_phase;
        const Rect painted = paint_ruler(frame, level.to_shown, r, rhythm, beams, how, out);
        // The anchor is written when the ruler has a custom rhythm, is the one the editor stands
        // beside, and the pass was given a place for it. Otherwise it stays as the frame's reset
        // left it, empty.
        if (rhythm && d.rhythm_editor_ruler == r.id && p.rhythm_anchor) *p.rhythm_anchor = painted;
      });
}

// The page's size is taken once, since it is the same for every hairpin; layouts come in page
// points and are moved to the screen by the page's corner and scale.
void paint_hairpins(const RecordPass& p, Shapes& out) {
  namespace hg = shared::hairpin_guide;
  const PageFrame& frame = p.frame;
  const Vec2 pages = frame.page_points();
  for_each_record<hg::HairpinGuideData>(p, layer_map(14),
                                        [&](const hg::HairpinGuideData& g, bool selected) {
                                          paint_guide_layout(out, hg::layout(g, pages.x, pages.y), g.color,
                                                             frame.placement.page_rect.min, frame.scale());
                                          if (!selected) return;
                                          // The ends are stored as fractions of the page and go
                                          // through norm(), while the aperture handles come in
                                          // page points and go through page_point(). On a page 600
                                          // points wide at scale 2, the fraction 0.5 and the point
                                          // 300 both land 600 to the right of the page's left
                                          // edge; swapping the two calls would misplace the rings.
                                          out.push_back(handle_ring(frame.norm(g.start)));
                                          out.push_back(handle_ring(frame.norm(g.end)));
                                          // Some hairpins may give no aperture handles; they then
                                          // show the two end rings alone.
                                          if (const auto handles = hg::aperture_handles(g, pages.x, pages.y)) {
                                            for (const auto& h : *handles)
                                              out.push_back(small_handle_ring(frame.page_point({h[0], h[1]})));
                                          }
                                        });
}

}  // namespace client::canvas::paint::markup_records
