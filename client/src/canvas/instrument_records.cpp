/*
 * Builds the paint hooks for instrument guides, chords, staff bars, fingerboards, keyboards and
 * harmonics, and reads single records by id. install_record_layers puts one closure per kind into
 * a numbered slot of the markup input; when a hook runs, it goes through each_shown, which decodes
 * the stored records and passes on those of the page that the user may see. Most kinds share
 * guide_layer, which lays a record out in page points, paints it and then adds marks if it is
 * selected. Staff bars have their own layer because a bar may be sounding, picked, dragged or
 * newly drawn.
 */
#include "client/src/canvas/instrument_records.hpp"

#include <algorithm>
#include <utility>

#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/canvas/paint/string_painters.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/chord_symbol/layout.hpp"
#include "shared/src/piano_guide/guide_geometry.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"
#include "shared/src/violin_guide/guide_geometry.hpp"
#include "shared/src/violin_harmonic/harmonic_layout.hpp"

namespace client::canvas::instrument_records {

namespace paint = canvas::paint;

std::optional<shared::hairpin_guide::HairpinGuideData> hairpin(const platform::crdt::Doc& doc,
                                                               const platform::crdt::ReadTxn& txn, std::string_view id) {
  return tools::read_record<shared::hairpin_guide::HairpinGuideData>(doc, txn, tools::kinds::hairpin.map, id);
}

std::optional<shared::notation_stamp::NotationStampData> notation_stamp(const platform::crdt::Doc& doc,
                                                                        const platform::crdt::ReadTxn& txn,
                                                                        std::string_view id) {
  return tools::read_record<shared::notation_stamp::NotationStampData>(doc, txn, tools::kinds::notation.map, id);
}

// Reads the same map that the chord layer below draws from, so the id of a painted chord can be
// looked up here.
std::optional<shared::chord_symbol::ChordStampData> chord_stamp(const platform::crdt::Doc& doc,
                                                                const platform::crdt::ReadTxn& txn, std::string_view id) {
  return tools::read_record<shared::chord_symbol::ChordStampData>(doc, txn, tools::kinds::chord.map, id);
}

namespace {

// Each stored record of a kind on this page that the user may see, read from the document into
// the frame of the page as it is shown (turned by the view's turn).
template <class Kind, class F>
void each_shown(paint::LayerContext& ctx, const Kind& kind, F&& paint_one) {
  // A context without a document or transaction, or a document without this map, paints nothing.
  if (!ctx.doc || !ctx.txn) return;
  const auto map = ctx.doc->get_map(kind.map);
  if (!map) return;
  // decode takes no turn as an argument, so the scope has to stay alive for the whole walk. It
  // needs a name for that: an unnamed temporary would end on this line.
  const canvas::view_frame::TurnScope shown_turn(ctx.turn);
  map->for_each(*ctx.txn, [&](std::string_view, const platform::crdt::Value& value) {
    // An entry that is not bytes or does not decode is passed over, and the rest are still
    // painted.
    if (!value.is_bytes()) return;
    auto r = canvas::view_frame::decode<typename Kind::Record>(value.as_bytes());
    if (!r || r->page_index != ctx.frame.placement.page_index) return;
    // Asked with the id and author inside the record, hence only after decoding.
    if (!ctx.seams.shows_markup(r->id, r->author)) return;
    paint_one(*r);
  });
}

// A record drawn from its laid-out guide, in page points from the page's corner; a selected
// record then gets its selection marks (handles or a frame, by kind). `left_out` is the record an
// editor over the page shows in its place.
template <class Kind, class Layout, class Marks>
paint::LayerHook guide_layer(const Kind& kind, Layout layout_of, Marks marks, std::optional<std::string> left_out = {}) {
  // Everything is captured by value because the hook runs after guide_layer has returned;
  // references to its parameters would dangle.
  return [kind, layout_of, marks, left_out](paint::LayerContext& ctx) {
    const auto pages = ctx.frame.page_points();
    each_shown(ctx, kind, [&](const auto& r) {
      if (left_out && r.id == *left_out) return;
      // The page's size in page points turns the record's fractions into lengths; the corner and
      // scale passed to the painter below then bring the layout to the screen.
      const auto layout = layout_of(r, pages.x, pages.y);
      paint::paint_guide_layout(ctx.out.shapes, layout, r.color, ctx.frame.placement.page_rect.min, ctx.frame.scale());
      // is_selected may be unset, so it is tested before it is called. The marks are appended
      // after the record's own shapes.
      if (ctx.seams.is_selected && ctx.seams.is_selected(kind.map, r.id)) marks(ctx, r, layout, pages);
    });
  };
}

// The frame around a box given in page points from the page's corner.
void frame_page_box(paint::LayerContext& ctx, theme::Vec2 min, theme::Vec2 max) {
  ctx.out.shapes.push_back(paint::selection_frame({ctx.frame.page_point(min), ctx.frame.page_point(max)}));
}

// The frame around everything a layout draws.
void frame_layout(paint::LayerContext& ctx, const shared::violin_guide::GuideLayout& layout) {
  // The bounds hold the smaller corner in the first two numbers and the larger in the last two.
  // Chords and harmonics are framed through this as well, as their layouts have the same type.
  const auto b = layout.bounds();
  frame_page_box(ctx, {b[0], b[1]}, {b[2], b[3]});
}

void violin_guide_marks(paint::LayerContext& ctx, const shared::violin_guide::ViolinGuideData& g) {
  namespace vg = shared::violin_guide;
  ctx.out.shapes.push_back(paint::handle_ring(ctx.frame.norm(g.start)));
  // A bow ruler's end handle stands on the start's height.
  const paint::RecordPoint end = g.kind == vg::ViolinGuideKind::BowRuler ? paint::RecordPoint{g.end[0], g.start[1]} : g.end;
  // For a bow ruler stored from (0.2, 0.5) to (0.6, 0.7) this ring stands at (0.6, 0.5).
  ctx.out.shapes.push_back(paint::handle_ring(ctx.frame.norm(end)));
}

void piano_guide_marks(paint::LayerContext& ctx, const shared::piano_guide::PianoGuideData& g) {
  namespace pg = shared::piano_guide;
  const theme::Vec2 s = ctx.frame.norm(g.start), e = ctx.frame.norm(g.end);
  ctx.out.shapes.push_back(paint::handle_ring(s));
  // A pedal line's end ring takes the start's height, whatever height is stored for the end.
  ctx.out.shapes.push_back(paint::handle_ring(g.kind == pg::PianoGuideKind::PedalLine ? theme::Vec2{e.x, s.y} : e));
  // Notches are fractions counted from the smaller x, not from the start, so a guide drawn
  // backwards keeps them in place. With the start at 300 and the end at 100, a notch of 0.25
  // stands at 100 + 0.25 * 200 = 150.
  const float lo = std::min(s.x, e.x), hi = std::max(s.x, e.x);
  for (const float f : g.notches)
    ctx.out.shapes.push_back(paint::small_handle_ring({lo + f * (hi - lo), s.y - 4 * ctx.frame.scale()}));
}

// The staff bars of the page, each painted from its layout.
void staff_layer(paint::LayerContext& ctx, const StaffShown& shown) {
  const auto pages = ctx.frame.page_points();
  const auto paint_bar = [&](const shared::staff_bar::StaffBarData& bar) {
    // The bar is laid out around its own origin; its place on the page enters only through origin
    // and at.
    const auto l = shared::staff_bar::layout::layout(bar);
    const theme::Vec2 origin{pages.x * bar.pos[0], pages.y * bar.pos[1]};
    const theme::Color32 base = paint::record_color(bar.color);
    // The index counts only for the bar being played. It stays optional because 0 is a valid
    // index, so the painter is given a flag beside the number.
    const std::optional<std::size_t> sounding = shown.played == bar.id ? shown.sounding : std::nullopt;
    const std::optional<std::size_t> picked = shown.picked_bar == bar.id ? shown.picked : std::nullopt;
    const float scale = ctx.frame.scale();
    const theme::Vec2 at = ctx.frame.page_point(origin);
    paint::paint_staff_layout(ctx.out.shapes, l, base, sounding.has_value(), sounding.value_or(0), picked.has_value(),
                              picked.value_or(0), shown.accent, at, scale);
    // The bar the staff tool works on (or the one selected) is framed; the tool's bar gets its
    // grips and its play button.
    const bool active = shown.active == bar.id;
    // The active bar is framed even when the selection does not name it.
    if (active || (ctx.seams.is_selected && ctx.seams.is_selected(tools::kinds::staff.map, bar.id))) {
      const auto b = shared::staff_bar::layout::bounds(bar);
      const theme::Rect box{ctx.frame.page_point(origin + theme::Vec2{b[0], b[1]}),
                            ctx.frame.page_point(origin + theme::Vec2{b[2], b[3]})};
      ctx.out.shapes.push_back(theme::RectShape{box.expand(3, 3), 3, {}, {1.0f, theme::rgba(18, 86, 153, 153)}});
    }
    // Only the active bar goes further, and its grips are added after the frame.
    if (!active) return;
    paint::paint_grips(ctx.out.shapes, l, shown.playing, shown.accent, at, scale);
  };
  // The stored bars in map order, the one being moved where its live copy stands (the rest of it
  // as stored); then a new bar being drawn on this page.
  each_shown(ctx, tools::kinds::staff, [&](const shared::staff_bar::StaffBarData& bar) {
    // Any bar other than the dragged one is painted as stored, and so is the dragged one while
    // there is no live copy.
    if (!shown.live || !shown.dragged || *shown.dragged != bar.id) return paint_bar(bar);
    shared::staff_bar::StaffBarData moved = bar;
    // Only the place, length and spacing come from the live copy, so a change to anything else in
    // the stored bar still shows during the drag.
    moved.pos = shown.live->pos;
    moved.length = shown.live->length;
    moved.space = shown.live->space;
    paint_bar(moved);
  });
  // A new bar is not in the map, so each_shown never meets it and the page has to be checked here.
  // Testing that nothing is dragged keeps a moved bar from being painted a second time.
  if (shown.live && !shown.dragged && shown.live->page_index == ctx.frame.placement.page_index) paint_bar(*shown.live);
}

}  // namespace

// Each kind has a fixed slot, and slots not assigned here, such as 14, keep what they held. The
// two editing ids name the fingerboard and the keyboard that are left out of the painting.
void install_record_layers(canvas::paint::MarkupInput& in, StaffShown staff,
                           std::optional<std::string> editing_fingerboard,
                           std::optional<std::string> editing_keyboard) {
  namespace k = tools::kinds;
  using Layout = shared::violin_guide::GuideLayout;
  using Pages = theme::Vec2;
  in.hooks[12] = guide_layer(
      k::violin_guide, [](const auto& g, float w, float h) { return shared::violin_guide::layout(g, w, h); },
      [](paint::LayerContext& ctx, const auto& g, const Layout&, Pages) { violin_guide_marks(ctx, g); });
  in.hooks[13] = guide_layer(
      k::piano_guide, [](const auto& g, float w, float h) { return shared::piano_guide::layout(g, {w, h}); },
      [](paint::LayerContext& ctx, const auto& g, const Layout&, Pages) { piano_guide_marks(ctx, g); });
  // The chord layout takes its position already in page points, so the fractions are multiplied
  // here instead of passing the page size on.
  in.hooks[15] = guide_layer(
      k::chord,
      [](const auto& r, float w, float h) {
        return shared::chord_symbol::layout::layout(r.chord, r.style, r.pos[0] * w, r.pos[1] * h, r.size);
      },
      [](paint::LayerContext& ctx, const auto&, const Layout& l, Pages) { frame_layout(ctx, l); });
  // The hook owns the StaffShown it was given, so a new sounding or picked index shows only once
  // the layers are installed again.
  in.hooks[16] = [staff = std::move(staff)](paint::LayerContext& ctx) { staff_layer(ctx, staff); };
  in.hooks[17] = guide_layer(
      k::fingerboard, [](const auto& d, float w, float h) { return shared::violin_fingerboard::layout(d, w, h); },
      [](paint::LayerContext& ctx, const auto& d, const Layout&, Pages pages) {
        const theme::Vec2 p{d.pos[0] * pages.x, d.pos[1] * pages.y};
        // The scale is clamped before the frame is sized, so an out-of-range stored value does not
        // stretch it. A factor of 1.5 gives a frame of 76.5 by 117 page points. Inside this lambda
        // k is that factor and hides the namespace alias.
        const float k = shared::violin_fingerboard::clamp_scale(d.scale);
        frame_page_box(ctx, p, p + theme::Vec2{51 * k, 78 * k});
      },
      std::move(editing_fingerboard));
  in.hooks[18] = guide_layer(
      k::keyboard, [](const auto& d, float w, float h) { return shared::piano_keyboard::layout(d, {w, h}); },
      [](paint::LayerContext& ctx, const auto& d, const Layout&, Pages pages) {
        namespace pk = shared::piano_keyboard;
        const theme::Vec2 p{d.pos[0] * pages.x, d.pos[1] * pages.y};
        // The frame is computed from the octaves and the clamped scale, not from the layout's
        // bounds as for chords.
        const auto box = pk::box_size(d.octaves, pk::clamp_scale(d.scale));
        frame_page_box(ctx, p, p + theme::Vec2{box[0], box[1]});
      },
      std::move(editing_keyboard));
  // No editing id is passed, so left_out stays empty and no harmonic is held back.
  in.hooks[19] = guide_layer(
      k::harmonic, [](const auto& d, float w, float h) { return shared::violin_harmonic::layout(d, w, h); },
      [](paint::LayerContext& ctx, const auto&, const Layout& l, Pages) { frame_layout(ctx, l); });
}

}  // namespace client::canvas::instrument_records
