#include "client/src/canvas/paint/page_markups.hpp"

#include <cmath>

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

HighlighterEntry moved(const HighlighterEntry& e, Vec2 by) {
  HighlighterEntry m = e;
  for (Vec2& p : m.points) p = p + by;
  return m;
}

// What a page's cached runs were painted for: the page's size on screen and turn, the look, and
// the marks open in their editors (a stroke the pen is drawing only once it is stored).
CachedPageKey page_key(const MarkupInput& in, const crdt::ReadTxn& txn) {
  const MarksInProgress& d = in.drawing;
  CachedPageKey key;
  key.size = {in.placement.page_rect.width(), in.placement.page_rect.height()};
  key.scale = in.placement.scale;
  key.quarter_turns = in.turn.quarter_turns;
  key.look = in.look ^ in.seams.look;
  if (d.stroke) {
    if (const auto strokes = in.doc->get_map(layer_map(6)); strokes && strokes->get(txn, d.stroke->id))
      key.stroke_drawn = d.stroke->id;
  }
  key.editing_text = d.editing_text_id;
  key.editing_diagram = d.editing_diagram_id;
  key.voice_filter = d.voice_filter;
  key.chosen_voice = d.voice_filter ? d.chosen_voice : 0;
  return key;
}

// A guide being dragged out: a copy of the tool's record without id or author, on this page, from
// the press to the end its placement rule gives, laid out and painted as the stored one will be
// (no selection marks). No end yet: no preview.
template <class Record, class End, class Layout>
void paint_guide_preview(const MarkupInput& in, const PageFrame& frame, const DragInProgress& drag, Record preview,
                         End end_of, Layout layout_of, PagePaint& result) {
  const Vec2 pages = frame.page_points();
  const auto end = end_of(drag.press, drag.current, pages.x, pages.y);
  if (!end) return;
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
  result.shapes.clear();
  result.rhythm_anchor.reset();
  result.highlighter_at = 0;
  result.clipped.clear();
  result.highlighter = std::monostate{};
  result.unreadable = 0;
  result.document_changed = false;
  result.cached.clear();
  result.cached_shapes = 0;
  result.cache = nullptr;
  result.page = nullptr;
  result.framebuffer_scale = in.framebuffer_scale;
  HighlighterLists lists;
  LayerOut out{result.shapes, lists, &result.clipped};
  const MarksInProgress& d = in.drawing;

  std::optional<crdt::Transaction> txn;
  auto run_hook = [&](int layer) {
    if (!in.hooks[std::size_t(layer)]) return;
    LayerContext ctx{frame, out, in.doc, txn ? &*txn : nullptr, in.turn, in.seams, in.actions};
    in.hooks[std::size_t(layer)](ctx);
  };

  for (int layer = 1; layer <= 4; ++layer) run_hook(layer);
  result.document_changed = in.take_fix_written && in.take_fix_written();
  result.highlighter_at = result.shapes.size();

  if (in.doc) {
    if (auto t = in.doc->transact()) txn.emplace(std::move(*t));
  }
  // The cached runs are painted in the page's own frame (its corner at the origin) and moved to
  // where the page lies when drawn.
  CachedPage* cached = nullptr;
  Vec2 key_size;
  const Vec2 origin = in.placement.page_rect.min;
  const Vec2 fraction{origin.x - std::floor(origin.x), origin.y - std::floor(origin.y)};
  if (txn && in.cache) {
    in.cache->follow(*in.doc, *txn);
    cached = &in.cache->page(in.placement.page_index, page_key(in, *txn));
    key_size = cached->key.size;
    result.cache = in.cache;
    result.page = cached;
  }
  auto records = [&](int layer) {
    if (!txn) return;
    const std::optional<int> r = run_of_layer(layer);
    // A playing ruler's playhead moves every frame, and the rhythm editor is placed where its
    // ruler is painted: the rulers are painted as they are then.
    if (!cached || !r || (layer == 11 && (d.playing_ruler || d.rhythm_editor_ruler))) {
      if (cached && r) cached->runs[std::size_t(*r)].valid = false;
      markup_records::RecordPass pass{*in.doc, *txn, frame, in, result.unreadable};
      pass.rhythm_anchor = &result.rhythm_anchor;
      markup_records::paint_records(pass, layer, out);
      return;
    }
    CachedRun& run = cached->runs[std::size_t(*r)];
    if (run.valid && run.has_text && !(run.corner == fraction)) run.valid = false;
    // A run drawn into a picture is laid texel on pixel: painted afresh when the page comes to
    // stand at another fraction of a pixel (only at a scale of the window that is no whole number),
    // or when the page comes to take pictures or stops taking them.
    const float ppp = in.framebuffer_scale;
    const auto picture = in.cache->picture_size(key_size, ppp);
    auto phase_at = [&](Vec2 corner) {
      const Vec2 px{(origin.x - corner.x) * ppp, (origin.y - corner.y) * ppp};
      return Vec2{px.x - std::floor(px.x), px.y - std::floor(px.y)};
    };
    if (run.valid && (run.pictured != picture.has_value() || (picture && !(run.picture.phase == phase_at(run.corner)))))
      run.valid = false;
    if (!run.valid) {
      run.corner = fraction;
      run.pictured = picture.has_value();
      if (picture) {
        run.picture.phase = phase_at(run.corner);
        run.picture.corner = picture_corner(run.picture.phase, ppp);
        if (run.picture.w != (*picture)[0] || run.picture.h != (*picture)[1]) {
          // Made again at its new size when drawn.
          const RunPicture kept = run.picture;
          in.cache->drop_picture(run);
          run.pictured = true;
          run.picture.phase = kept.phase;
          run.picture.corner = kept.corner;
          run.picture.w = (*picture)[0];
          run.picture.h = (*picture)[1];
        }
      }
    }
    PagePlacement local = in.placement;
    local.page_rect = in.placement.page_rect.translate(run.corner - origin);
    local.visible = in.placement.visible.translate(run.corner - origin);
    const PageFrame local_frame(local);
    LayerOut run_out{run.fresh, run.highlighter};
    markup_records::RecordPass pass{*in.doc, *txn, local_frame, in, run.unreadable};
    pass.painted = &in.cache->counts.records_painted;
    const std::size_t fresh_before = run.valid ? run.fresh.size() : 0;
    if (!run.valid) {
      run.shapes = 0;
      run.has_text = false;
      run.fresh.clear();
      run.highlighter = {};
      run.unreadable = 0;
      run.added.clear();
      run.restart = true;
      markup_records::paint_records(pass, layer, run_out);
      run.valid = true;
      ++in.cache->counts.runs_repainted;
    } else if (!run.added.empty()) {
      pass.only = &run.added;
      markup_records::paint_records(pass, layer, run_out);
      run.added.clear();
    }
    run.shapes += run.fresh.size() - fresh_before;
    for (std::size_t i = fresh_before; i < run.fresh.size() && !run.has_text; ++i)
      run.has_text = std::holds_alternative<theme::TextShape>(run.fresh[i]);
    result.unreadable += run.unreadable;
    result.cached_shapes += run.shapes;
    const Vec2 by = origin - run.corner;
    for (const HighlighterEntry& e : run.highlighter.strokes) lists.strokes.push_back(moved(e, by));
    for (const HighlighterEntry& e : run.highlighter.voices) lists.voices.push_back(moved(e, by));
    result.cached.push_back({result.shapes.size(), &run, by});
  };

  for (int layer = 6; layer <= 10; ++layer) records(layer);
  run_hook(11);
  records(11);
  for (int layer = 12; layer <= 13; ++layer) run_hook(layer);
  run_hook(14);
  records(14);
  for (int layer = 15; layer <= 20; ++layer) run_hook(layer);
  for (int layer = 20; layer <= 26; ++layer) {
    records(layer);
    run_hook(layer + 1);
  }
  records(27);
  run_hook(28);
  records(28);
  for (int layer = 29; layer <= 30; ++layer) run_hook(layer);
  if (d.stroke) paint_stroke_in_progress(frame, *d.stroke, out);
  if (d.voice) paint_voice_in_progress(frame, *d.voice, d.voice_style, out);
  result.highlighter = highlighter_layer::shape(lists.strokes, lists.voices, in.placement.page_rect,
                                                in.plain_highlighter, highlighter_key(in.placement), in.pixels_per_point);
  if (d.barre_drag) paint_barre_drag(frame, *d.barre_drag, d.barre_style, out);
  if (d.ligado_drag) paint_ligado_drag(frame, *d.ligado_drag, d.ligado_style, out);
  run_hook(36);
  if (d.ruler_drag && d.ruler_drag->on_page(in.placement.page_index)) {
    // Placed in the page's own frame, as the stored ruler will be.
    const geometry::Rotation q = in.turn;
    const geometry::NormPoint press = q.to_canonical_point(d.ruler_drag->press[0], d.ruler_drag->press[1]);
    const geometry::NormPoint now = q.to_canonical_point(d.ruler_drag->current[0], d.ruler_drag->current[1]);
    const Vec2 view = frame.page_points();
    const float width = q.quarter_turns % 2 ? view.y : view.x;
    const auto end = shared::metric_ruler::placement_end({press.x, press.y}, {now.x, now.y}, width);
    shared::metric_ruler::MetricRulerData preview;
    preview.start = {press.x, press.y};
    preview.end = end;
    preview.config = d.ruler_config;
    preview.size = d.ruler_size;
    preview.color = d.ruler_color;
    // As the release will store it: with the tool's (empty) custom rhythm when it places one.
    const std::optional<shared::metric_ruler::CustomRhythm> rhythm =
        d.ruler_beamed ? std::optional(shared::metric_ruler::CustomRhythm{}) : std::nullopt;
    paint_ruler(frame, q, preview, rhythm, std::nullopt, {}, result.shapes);
  }
  run_hook(37);
  if (d.violin_guide_drag && d.violin_guide_drag->on_page(in.placement.page_index)) {
    namespace vg = shared::violin_guide;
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
  txn.reset();
  run_hook(40);
  if (d.tape_drag && d.tape_drag->on_page(in.placement.page_index)) {
    // Over the stored tapes, where the release will lay it, in the tool's look.
    const Vec2 pages = frame.page_points();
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
