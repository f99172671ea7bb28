#include "client/src/canvas/paint/page_markups.hpp"

#include "base/src/codec.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/canvas/paint/string_painters.hpp"
#include "client/src/tools/view_frame.hpp"
#include "shared/src/guitar_fretboard/fretboard_geometry.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/metric_ruler/ruler_layout.hpp"

namespace client::canvas::paint {

namespace crdt = platform::crdt;

namespace {

struct LayerInfo {
  std::string_view name;
  std::string_view map;
};

constexpr LayerInfo kLayers[kLayerCount + 1] = {
    {"", ""},
    {"fingering masks", ""},
    {"bar-fix patches", ""},
    {"bar-fix marks", ""},
    {"transposed notation", ""},
    {"highlighter slot", ""},
    {"pen ink", "strokes_map"},
    {"texts", "texts_map"},
    {"barres", "barres_map"},
    {"voice highlights", "voice_highlights_map"},
    {"ligados", "ligados_map"},
    {"metric rulers", "metric_rulers_map"},
    {"violin guides", "violin_guides_map"},
    {"piano guides", "piano_guides_map"},
    {"hairpin guides", "hairpin_guides_map"},
    {"chord stamps", "chord_stamps_map"},
    {"staff bars", "staff_bars_map"},
    {"violin fingerboards", "violin_fingerboards_map"},
    {"piano keyboards", "piano_keyboards_map"},
    {"violin harmonics", "violin_harmonics_map"},
    {"right-hand fingerings", "zorv_stamps_map"},
    {"left-hand fingerings", "lh_stamps_map"},
    {"string numbers", "string_stamps_map"},
    {"accidentals", "accidental_stamps_map"},
    {"notation stamps", "notation_stamps_map"},
    {"violin stamps", "violin_stamps_map"},
    {"piano stamps", "piano_stamps_map"},
    {"piano marks", "piano_marks_map"},
    {"fretboard diagrams", "fretboard_diagrams_map"},
    {"comments", "comments_map"},
    {"audio pins", "audios_map"},
    {"pen stroke being drawn", ""},
    {"voice highlight being drawn", ""},
    {"highlighter ink", ""},
    {"barre being dragged", ""},
    {"ligado being dragged", ""},
    {"metric ruler being dragged", ""},
    {"violin guide being dragged", ""},
    {"piano guide being dragged", ""},
    {"hairpin being dragged", ""},
    {"masking tapes", ""},
    {"masking tape being dragged", ""},
    {"remote audition dial", ""},
    {"audition note preview", ""},
    {"doubtful bars", ""},
    {"playback playhead", ""},
    {"passage audition", ""},
    {"bar fixer overlays", ""},
    {"bar following", ""},
    {"participants' pointers", ""},
    {"presenter flashes", ""},
    {"part lines", ""},
    {"arrival beacons", ""},
};

// The records of one map that lie on this page and may be shown, in the map's own order, turned
// into the view frame. Unreadable buffers are counted and skipped.
template <class T, class F>
void for_each_record(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view map_name, const PageFrame& frame,
                     Rotation turn, const MarkupSeams& seams, std::size_t& unreadable, F&& paint,
                     bool turn_points = true) {
  const auto map = doc.get_map(map_name);
  if (!map) return;
  map->for_each(txn, [&](std::string_view, const crdt::Value& value) {
    if (!value.is_bytes()) return;
    auto rec = tools::view_frame::decode_canonical<T>(value.as_bytes());
    if (!rec) {
      ++unreadable;
      return;
    }
    if (rec->page_index != frame.placement.page_index) return;
    if (!seams.shows_markup(rec->id, rec->author)) return;
    if (turn_points) to_view(*rec, turn);
    paint(*rec, seams.is_selected(map_name, rec->id));
  });
}

// A record kept beside another under its id ("metric_ruler_rhythms_map" and the like); none when
// absent or unreadable. The companions' codec is compiled with the notation tools' codec.
template <class T>
std::optional<T> companion(const crdt::Doc& doc, const crdt::ReadTxn& txn, std::string_view map_name,
                           std::string_view id) {
  const auto map = doc.get_map(map_name);
  if (!map) return std::nullopt;
  const crdt::Value* v = map->get(txn, id);
  if (!v || !v->is_bytes()) return std::nullopt;
  auto r = base::decode_lenient<T>(v->as_bytes());
  if (!r) return std::nullopt;
  return std::move(*r);
}

template <class Stamp>
void stamp_layer(const crdt::Doc& doc, const crdt::ReadTxn& txn, int layer, const PageFrame& frame, Rotation turn,
                 const MarkupSeams& seams, std::size_t& unreadable, Shapes& out) {
  for_each_record<Stamp>(doc, txn, layer_map(layer), frame, turn, seams, unreadable,
                         [&](const Stamp& s, bool selected) { paint_stamp(frame, s, selected, out); });
}

}  // namespace

std::string_view layer_name(int layer) { return layer >= 1 && layer <= kLayerCount ? kLayers[layer].name : ""; }
std::string_view layer_map(int layer) { return layer >= 1 && layer <= kLayerCount ? kLayers[layer].map : ""; }

MarkupSeams MarkupSeams::stand_in() {
  MarkupSeams s;
  s.shows_markup = [](std::string_view, std::string_view) { return true; };
  s.is_selected = [](std::string_view, std::string_view) { return false; };
  // Half the size per byte across, the size plus a fifth down: a box for the frame until the
  // tools measure text with the font.
  s.text_box = [](std::string_view text, float size) { return Vec2{0.5f * size * float(text.size()), 1.2f * size}; };
  s.reshape = [](std::string_view text) { return bidi::bidi_reshape(text); };
  return s;
}

MarkupSeams MarkupSeams::measured_by_toolkit() {
  MarkupSeams s = stand_in();
  // The box in page points of a text of `size` page points: measured at that size.
  s.text_box = [](std::string_view text, float size) { return theme::measure_text(text, size); };
  return s;
}

PagePaint paint_page_markups(const MarkupInput& in) {
  PagePaint result;
  paint_page_markups(in, result);
  return result;
}

void paint_page_markups(const MarkupInput& in, PagePaint& result) {
  const PageFrame frame(in.placement);
  result.shapes.clear();
  result.highlighter_at = 0;
  result.highlighter = std::monostate{};
  result.unreadable = 0;
  HighlighterLists lists;
  LayerOut out{result.shapes, lists};
  const MarksInProgress& d = in.drawing;

  std::optional<crdt::Transaction> txn;
  auto run_hook = [&](int layer) {
    if (!in.hooks[std::size_t(layer)]) return;
    LayerContext ctx{frame, out, in.doc, txn ? &*txn : nullptr, in.turn, in.seams};
    in.hooks[std::size_t(layer)](ctx);
  };

  for (int layer = 1; layer <= 4; ++layer) run_hook(layer);
  result.highlighter_at = result.shapes.size();

  if (in.doc) {
    if (auto t = in.doc->transact()) txn.emplace(std::move(*t));
  }
  if (txn) {
    const crdt::Doc& doc = *in.doc;
    auto& skipped = result.unreadable;
    for_each_record<model::StrokeData>(doc, *txn, layer_map(6), frame, in.turn, in.seams, skipped,
                                       [&](const model::StrokeData& s, bool) {
                                         if (d.stroke && d.stroke->id == s.id) return;
                                         paint_stroke(frame, s, out);
                                       });
    for_each_record<model::TextData>(doc, *txn, layer_map(7), frame, in.turn, in.seams, skipped,
                                     [&](const model::TextData& t, bool selected) {
                                       if (d.editing_text_id == t.id) return;
                                       paint_text(frame, t, selected, in.seams.text_box, in.seams.reshape, out);
                                     });
    for_each_record<model::BarreData>(
        doc, *txn, layer_map(8), frame, in.turn, in.seams, skipped,
        [&](const model::BarreData& b, bool selected) { paint_barre(frame, b, selected, out); });
    for_each_record<model::VoiceHighlightData>(doc, *txn, layer_map(9), frame, in.turn, in.seams, skipped,
                                               [&](const model::VoiceHighlightData& v, bool selected) {
                                                 if (!voice_visible(v.voice, d.voice_filter, d.chosen_voice)) return;
                                                 paint_voice_highlight(frame, v, selected, out);
                                               });
    for_each_record<model::LigadoData>(
        doc, *txn, layer_map(10), frame, in.turn, in.seams, skipped,
        [&](const model::LigadoData& l, bool selected) { paint_ligado(frame, l, selected, out); });
  }
  run_hook(11);
  if (txn) {
    const crdt::Doc& doc = *in.doc;
    namespace mr = shared::metric_ruler;
    // Rulers keep their own frame: laid out along the page's own width, then turned with it.
    for_each_record<mr::MetricRulerData>(
        doc, *txn, layer_map(11), frame, in.turn, in.seams, result.unreadable,
        [&](const mr::MetricRulerData& r, bool selected) {
          const auto rhythm = companion<mr::CustomRhythm>(doc, *txn, "metric_ruler_rhythms_map", r.id);
          const auto beams = companion<mr::BeamOverrides>(doc, *txn, "metric_ruler_beams_map", r.id);
          RulerPaint how;
          how.selected = selected;
          if (d.playing_ruler == r.id) how.playhead_phase = d.ruler_phase;
          paint_ruler(frame, in.turn, r, rhythm, beams, how, result.shapes);
        },
        false);
  }
  for (int layer = 12; layer <= 13; ++layer) run_hook(layer);
  run_hook(14);
  if (txn) {
    namespace hg = shared::hairpin_guide;
    const Vec2 pages = frame.page_points();
    for_each_record<hg::HairpinGuideData>(
        *in.doc, *txn, layer_map(14), frame, in.turn, in.seams, result.unreadable,
        [&](const hg::HairpinGuideData& g, bool selected) {
          paint_guide_layout(result.shapes, hg::layout(g, pages.x, pages.y), g.color, in.placement.page_rect.min,
                             frame.scale());
          if (!selected) return;
          result.shapes.push_back(handle_ring(frame.norm(g.start)));
          result.shapes.push_back(handle_ring(frame.norm(g.end)));
          if (const auto handles = hg::aperture_handles(g, pages.x, pages.y)) {
            for (const auto& h : *handles) result.shapes.push_back(small_handle_ring(frame.page_point({h[0], h[1]})));
          }
        });
  }
  for (int layer = 15; layer <= 20; ++layer) run_hook(layer);
  if (txn) {
    stamp_layer<model::ZorvStampData>(*in.doc, *txn, 20, frame, in.turn, in.seams, result.unreadable, result.shapes);
  }
  run_hook(21);
  if (txn)
    stamp_layer<model::LhStampData>(*in.doc, *txn, 21, frame, in.turn, in.seams, result.unreadable, result.shapes);
  run_hook(22);
  if (txn) {
    stamp_layer<model::StringStampData>(*in.doc, *txn, 22, frame, in.turn, in.seams, result.unreadable, result.shapes);
  }
  run_hook(23);
  if (txn) {
    stamp_layer<model::AccidentalStampData>(*in.doc, *txn, 23, frame, in.turn, in.seams, result.unreadable,
                                            result.shapes);
  }
  run_hook(24);
  if (txn) {
    stamp_layer<shared::notation_stamp::NotationStampData>(*in.doc, *txn, 24, frame, in.turn, in.seams,
                                                           result.unreadable, result.shapes);
  }
  run_hook(25);
  if (txn) {
    stamp_layer<shared::violin_stamp::ViolinStampData>(*in.doc, *txn, 25, frame, in.turn, in.seams, result.unreadable,
                                                       result.shapes);
  }
  run_hook(26);
  if (txn) {
    stamp_layer<shared::piano_stamp::PianoStampData>(*in.doc, *txn, 26, frame, in.turn, in.seams, result.unreadable,
                                                     result.shapes);
  }
  run_hook(27);
  if (txn) {
    for_each_record<shared::piano_keyboard::PianoMarkData>(
        *in.doc, *txn, layer_map(27), frame, in.turn, in.seams, result.unreadable,
        [&](const shared::piano_keyboard::PianoMarkData& m, bool selected) {
          // The guide-layout painter converts the stored bytes itself.
          const Rect r = paint_piano_mark(result.shapes, m.mark, m.color, frame.norm(m.pos), m.size * frame.scale());
          if (selected) result.shapes.push_back(selection_box(r, 0));
        });
  }
  run_hook(28);
  if (txn) {
    for_each_record<model::FretboardDiagramData>(
        *in.doc, *txn, layer_map(28), frame, in.turn, in.seams, result.unreadable,
        [&](const model::FretboardDiagramData& d, bool selected) {
          // The editor over the page paints the diagram it holds.
          if (in.drawing.editing_diagram_id && *in.drawing.editing_diagram_id == d.id) return;
          const Vec2 c = frame.norm(d.pos);
          const float px = d.size * frame.scale();
          if (selected) {
            const auto box = shared::guitar_fretboard::diagram_box(d.num_frets, d.starting_fret, d.tuning, px);
            result.shapes.push_back(theme::RectShape{
                {c - Vec2{2, 2}, c + Vec2{box[0], box[1]} + Vec2{2, 2}}, 2, {}, {1.5f, kSelectionBlue}});
          }
          paint_fretboard_diagram(result.shapes, d, c, px);
        });
  }
  for (int layer = 29; layer <= 30; ++layer) run_hook(layer);
  if (d.stroke) paint_stroke_in_progress(frame, *d.stroke, out);
  if (d.voice) paint_voice_in_progress(frame, *d.voice, d.voice_style, out);
  result.highlighter = highlighter_layer::shape(lists.strokes, lists.voices, in.placement.page_rect,
                                                in.plain_highlighter, in.placement.page_index, in.pixels_per_point);
  if (d.barre_drag) paint_barre_drag(frame, *d.barre_drag, d.barre_style, out);
  if (d.ligado_drag) paint_ligado_drag(frame, *d.ligado_drag, d.ligado_style, out);
  run_hook(36);
  if (d.ruler_drag && d.ruler_drag->on_page(in.placement.page_index)) {
    // Placed in the page's own frame, as the stored ruler will be.
    const Rotation q = in.turn;
    const NormPoint press = q.to_canonical_point(d.ruler_drag->press[0], d.ruler_drag->press[1]);
    const NormPoint now = q.to_canonical_point(d.ruler_drag->current[0], d.ruler_drag->current[1]);
    const Vec2 view = frame.page_points();
    const float width = q.quarter_turns % 2 ? view.y : view.x;
    const auto end = shared::metric_ruler::placement_end({press.x, press.y}, {now.x, now.y}, width);
    shared::metric_ruler::MetricRulerData preview;
    preview.start = {press.x, press.y};
    preview.end = end;
    preview.config = d.ruler_config;
    preview.size = d.ruler_size;
    preview.color = d.ruler_color;
    paint_ruler(frame, q, preview, std::nullopt, std::nullopt, {}, result.shapes);
  }
  for (int layer = 37; layer <= 39; ++layer) run_hook(layer);
  if (d.hairpin_drag && d.hairpin_drag->on_page(in.placement.page_index)) {
    namespace hg = shared::hairpin_guide;
    const Vec2 pages = frame.page_points();
    if (const auto end = hg::placement_end(d.hairpin_drag->press, d.hairpin_drag->current, pages.x, pages.y)) {
      hg::HairpinGuideData preview = d.hairpin_tool;
      preview.id.clear();
      preview.author.clear();
      preview.page_index = in.placement.page_index;
      preview.start = d.hairpin_drag->press;
      preview.end = *end;
      paint_guide_layout(result.shapes, hg::layout(preview, pages.x, pages.y), preview.color,
                         in.placement.page_rect.min, frame.scale());
    }
  }
  txn.reset();
  for (int layer = 40; layer <= kLayerCount; ++layer) run_hook(layer);
}

}  // namespace client::canvas::paint
