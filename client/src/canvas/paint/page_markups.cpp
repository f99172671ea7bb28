/*
 * Builds one page's shapes for a frame by going through the layers in number order, so what is
 * added later lies above what came before. A step is a hook from the input, a pass over stored
 * records or a mark still being drawn, and all of them append to the same result. A read
 * transaction is held from layer 6 to layer 39, and the highlighter lists become ink at layer 33,
 * so a call's place in the sequence decides what it can read and whether its highlighter strokes
 * are taken up.
 */
#include "client/src/canvas/paint/page_markups.hpp"

#include "client/src/canvas/paint/masking_tape_painter.hpp"
#include "client/src/canvas/paint/page_markups_records.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/tools/markup_metrics.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/metric_ruler/ruler_layout.hpp"
#include "shared/src/piano_guide/guide_geometry.hpp"
#include "shared/src/violin_guide/guide_geometry.hpp"

namespace client::canvas::paint {

namespace crdt = platform::crdt;

namespace {

struct LayerInfo {
  std::string_view name;
  std::string_view map;
};

// The index is the layer number, with an empty entry 0 so that counting starts at 1. An entry put
// in or taken out shifts every later layer, and one too few still compiles, so the table,
// kLayerCount and the numbers used in the calls must change together.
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

// Any number may be asked: 0, 53 or a negative one gives an empty name instead of reading outside
// the table.
std::string_view layer_map(int layer) { return layer >= 1 && layer <= kLayerCount ? kLayers[layer].map : ""; }

// Fills all three functions, since calling an empty std::function throws; MarkupInput starts out
// with these, so a caller replaces just the ones it has.
MarkupSeams MarkupSeams::stand_in() {
  MarkupSeams s;
  s.shows_markup = [](std::string_view, std::string_view) { return true; };
  s.is_selected = [](std::string_view, std::string_view) { return false; };
  // The box the hit test uses, so that the selection frame shows where a click takes the text.
  s.text_box = [](std::string_view text, float size) {
    const tools::TextBox box = tools::text_box(text, size);
    return Vec2{box.width, box.height};
  };
  return s;
}

PagePaint paint_page_markups(const MarkupInput& in) {
  PagePaint result;
  paint_page_markups(in, result);
  return result;
}

namespace {

// A guide being dragged out: a copy of the tool's record without id or author, on this page, from
// the press to the end its placement rule gives, laid out and painted as the stored one will be
// (no selection marks). No end yet: no preview.
template <class Record, class End, class Layout>
void paint_guide_preview(const MarkupInput& in, const PageFrame& frame, const DragInProgress& drag, Record preview,
                         End end_of, Layout layout_of, PagePaint& result) {
  const Vec2 pages = frame.page_points();
  // The record's points are fractions of the page, so the rule also gets the page's size in page
  // points to measure real lengths.
  const auto end = end_of(drag.press, drag.current, pages.x, pages.y);
  if (!end) return;
  // The record came in by value, so these changes leave the tool's own settings as they were.
  preview.id.clear();
  preview.author.clear();
  preview.page_index = in.placement.page_index;
  preview.start = drag.press;
  preview.end = *end;
  paint_guide_layout(result.shapes, layout_of(preview, pages.x, pages.y), preview.color, in.placement.page_rect.min,
                     frame.scale());
}

}  // namespace

void paint_page_markups(const MarkupInput& in, PagePaint& result) {
  const PageFrame frame(in.placement);
  // The result may still hold an earlier frame, so every field is reset here; one left out would
  // carry old shapes, an old anchor or an old count into this frame. clear() keeps the vectors'
  // room.
  result.shapes.clear();
  result.rhythm_anchor.reset();
  result.highlighter_at = 0;
  result.clipped.clear();
  result.highlighter = std::monostate{};
  result.unreadable = 0;
  result.document_changed = false;
  HighlighterLists lists;
  // Holds references to the shapes and to the local lists, so the copies handed to hooks and
  // painters all append to the same places.
  LayerOut out{result.shapes, lists, &result.clipped};
  const MarksInProgress& d = in.drawing;

  std::optional<crdt::Transaction> txn;
  auto run_hook = [&](int layer) {
    if (!in.hooks[std::size_t(layer)]) return;
    // Built anew for each call, so a hook sees the transaction as it stands then: null for layers
    // 1 to 4, and null again from 40 on.
    LayerContext ctx{frame, out, in.doc, txn ? &*txn : nullptr, in.turn, in.seams, in.actions};
    in.hooks[std::size_t(layer)](ctx);
  };

  for (int layer = 1; layer <= 4; ++layer) run_hook(layer);
  // Asked after the hooks that may write a fix and before the transaction opens, so the stored
  // marks below are read after such a write. Without the callback the answer is false.
  result.document_changed = in.take_fix_written && in.take_fix_written();
  // If layers 1 to 4 added 12 shapes this is 12: the ink goes over shapes 0 to 11 and under all
  // that follow. No hook is run for layer 5, whose number just marks this place.
  result.highlighter_at = result.shapes.size();

  if (in.doc) {
    // With no document or no transaction, txn stays empty: the stored records are passed over and
    // hooks get a null txn, but the marks being drawn are still painted.
    if (auto t = in.doc->transact()) txn.emplace(std::move(*t));
  }
  // Every stored mark is read, tested and painted in this frame, straight from the document.
  auto records = [&](int layer) {
    if (!txn) return;
    markup_records::RecordPass pass{*in.doc, *txn, frame, in, result.unreadable};
    pass.rhythm_anchor = &result.rhythm_anchor;
    markup_records::paint_records(pass, layer, out);
  };

  for (int layer = 6; layer <= 10; ++layer) records(layer);
  run_hook(11);
  records(11);
  for (int layer = 12; layer <= 13; ++layer) run_hook(layer);
  run_hook(14);
  records(14);
  for (int layer = 15; layer <= 20; ++layer) run_hook(layer);
  // Where a layer has both, its hook comes before its records. The hook for 20 ran in the loop
  // above, so this one goes records 20, hook 21, records 21 and so on to records 26, hook 27,
  // which leaves the records of 27 for the next line.
  for (int layer = 20; layer <= 26; ++layer) {
    records(layer);
    run_hook(layer + 1);
  }
  records(27);
  run_hook(28);
  records(28);
  for (int layer = 29; layer <= 30; ++layer) run_hook(layer);
  // Layers 31 and 32 have to come before the lists are shaped, or highlighter ink still being
  // drawn would be missing from this frame.
  if (d.stroke) paint_stroke_in_progress(frame, *d.stroke, out);
  if (d.voice) paint_voice_in_progress(frame, *d.voice, d.voice_style, out);
  // The lists are read here once and end with this function, so an entry that a later layer adds
  // to them is not drawn.
  result.highlighter = highlighter_layer::shape(lists.strokes, lists.voices, in.placement.page_rect,
                                                in.plain_highlighter, highlighter_key(in.placement), in.pixels_per_point);
  if (d.barre_drag) paint_barre_drag(frame, *d.barre_drag, d.barre_style, out);
  if (d.ligado_drag) paint_ligado_drag(frame, *d.ligado_drag, d.ligado_style, out);
  run_hook(36);
  if (d.ruler_drag && d.ruler_drag->on_page(in.placement.page_index)) {
    // Level on the page as shown, as the stored ruler will be.
    const auto end = shared::metric_ruler::placement_end(d.ruler_drag->press, d.ruler_drag->current,
                                                         frame.page_points().x);
    shared::metric_ruler::MetricRulerData preview;
    preview.start = d.ruler_drag->press;
    preview.end = end;
    preview.config = d.ruler_config;
    preview.size = d.ruler_size;
    preview.color = d.ruler_color;
    // As the release will store it: with the tool's (empty) custom rhythm when it places one.
    const std::optional<shared::metric_ruler::CustomRhythm> rhythm =
        d.ruler_beamed ? std::optional(shared::metric_ruler::CustomRhythm{}) : std::nullopt;
    // The preview's ends are already level in the view, so it takes the identity rotation, where a
    // stored ruler gets the turn worked out for it. The returned rectangle is dropped: a preview
    // does not become the rhythm editor's anchor.
    paint_ruler(frame, geometry::Rotation{}, preview, rhythm, std::nullopt, {}, result.shapes);
  }
  run_hook(37);
  if (d.violin_guide_drag && d.violin_guide_drag->on_page(in.placement.page_index)) {
    namespace vg = shared::violin_guide;
    // The bow ruler has a placement rule of its own, so the flag is taken from the tool's record
    // and captured by the end function.
    const bool ruler = d.violin_guide_tool.kind == vg::ViolinGuideKind::BowRuler;
    paint_guide_preview(
        in, frame, *d.violin_guide_drag, d.violin_guide_tool,
        [ruler](RecordPoint press, RecordPoint now, float w, float h) {
          return vg::placement_end(ruler, press, now, w, h);
        },
        [](const vg::ViolinGuideData& g, float w, float h) { return vg::layout(g, w, h); }, result);
  }
  run_hook(38);
  if (d.piano_guide_drag && d.piano_guide_drag->on_page(in.placement.page_index)) {
    namespace pg = shared::piano_guide;
    const pg::PianoGuideKind kind = d.piano_guide_tool.kind;
    paint_guide_preview(
        in, frame, *d.piano_guide_drag, d.piano_guide_tool,
        [kind](RecordPoint press, RecordPoint now, float w, float h) { return pg::placement_end(kind, press, now, {w, h}); },
        [](const pg::PianoGuideData& g, float w, float h) { return pg::layout(g, {w, h}); }, result);
  }
  run_hook(39);
  if (d.hairpin_drag && d.hairpin_drag->on_page(in.placement.page_index)) {
    namespace hg = shared::hairpin_guide;
    paint_guide_preview(
        in, frame, *d.hairpin_drag, d.hairpin_tool,
        [](RecordPoint press, RecordPoint now, float w, float h) { return hg::placement_end(press, now, w, h); },
        [](const hg::HairpinGuideData& g, float w, float h) { return hg::layout(g, w, h); }, result);
  }
  // Must stay after the last step that reads through the transaction, the hook of layer 39; hooks
  // from 40 on get the document without one.
  txn.reset();
  run_hook(40);
  if (d.tape_drag && d.tape_drag->on_page(in.placement.page_index)) {
    // Over the stored tapes, where the release will lay it, in the tool's look.
    const Vec2 pages = frame.page_points();
    // The placement comes back as left, top, right, bottom in fractions of the page, while the
    // painter wants left, top, width, height in page points. On a 600 by 800 page, {0.25, 0.5,
    // 0.75, 0.625} becomes {150, 400, 300, 100}.
    const std::array<float, 4> n = shared::masking_tape::placement(
        d.tape_shape, {d.tape_drag->press[0], d.tape_drag->press[1]},
        {d.tape_drag->current[0], d.tape_drag->current[1]}, pages.x, pages.y);
    masking_tape_painter::paint_masking_tape(result.shapes, d.tape_style,
                                             {n[0] * pages.x, n[1] * pages.y, (n[2] - n[0]) * pages.x,
                                              (n[3] - n[1]) * pages.y},
                                             false, in.placement.page_rect.min.x, in.placement.page_rect.min.y,
                                             1.0f, 0.0f, frame.scale());
  }
  for (int layer = 41; layer <= kLayerCount; ++layer) run_hook(layer);
}

}  // namespace client::canvas::paint
