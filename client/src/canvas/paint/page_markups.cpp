#include "client/src/canvas/paint/page_markups.hpp"

#include "client/src/bidi/bidi.hpp"
#include "client/src/canvas/paint/page_markups_records.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/theme/draw.hpp"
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

}  // namespace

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
  if (txn) markup_records::paint_ink({*in.doc, *txn, frame, in, result.unreadable}, out);
  run_hook(11);
  if (txn) markup_records::paint_rulers({*in.doc, *txn, frame, in, result.unreadable}, result.shapes);
  for (int layer = 12; layer <= 13; ++layer) run_hook(layer);
  run_hook(14);
  if (txn) markup_records::paint_hairpins({*in.doc, *txn, frame, in, result.unreadable}, result.shapes);
  for (int layer = 15; layer <= 20; ++layer) run_hook(layer);
  if (txn) markup_records::paint_stamps({*in.doc, *txn, frame, in, result.unreadable}, 20, result.shapes);
  run_hook(21);
  if (txn) markup_records::paint_stamps({*in.doc, *txn, frame, in, result.unreadable}, 21, result.shapes);
  run_hook(22);
  if (txn) markup_records::paint_stamps({*in.doc, *txn, frame, in, result.unreadable}, 22, result.shapes);
  run_hook(23);
  if (txn) markup_records::paint_stamps({*in.doc, *txn, frame, in, result.unreadable}, 23, result.shapes);
  run_hook(24);
  if (txn) markup_records::paint_stamps({*in.doc, *txn, frame, in, result.unreadable}, 24, result.shapes);
  run_hook(25);
  if (txn) markup_records::paint_stamps({*in.doc, *txn, frame, in, result.unreadable}, 25, result.shapes);
  run_hook(26);
  if (txn) markup_records::paint_stamps({*in.doc, *txn, frame, in, result.unreadable}, 26, result.shapes);
  run_hook(27);
  if (txn) markup_records::paint_piano_marks({*in.doc, *txn, frame, in, result.unreadable}, result.shapes);
  run_hook(28);
  if (txn) markup_records::paint_diagrams({*in.doc, *txn, frame, in, result.unreadable}, result.shapes);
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
