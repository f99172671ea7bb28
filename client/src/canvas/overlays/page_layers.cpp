#include "client/src/canvas/overlays/page_layers.hpp"

#include <algorithm>

#include "client/src/notation_tools/audition_painters.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::canvas::overlays {

namespace {

Vec2 view_point(const std::array<float, 2>& p, Rotation turn) {
  const NormPoint v = turn.to_view_point(p[0], p[1]);
  return {v.x, v.y};
}

void paint_comments(paint::LayerContext& ctx, const CommentLayerState& st) {
  const auto paint_one = [&](model::CommentData c) {
    if (c.page_index != ctx.frame.placement.page_index) return;
    if (!ctx.seams.shows_markup(c.id, c.author)) return;
    const Vec2 n = view_point(c.pos, ctx.turn);
    c.pos = {n.x, n.y};
    const Vec2 at = ctx.frame.norm(c.pos);
    CommentBadge b;
    b.at = at;
    if (auto k = st.sign_kinds.find(c.id); k != st.sign_kinds.end() && k->second != 0) b.sign_kind = k->second;
    b.open = st.open_id && *st.open_id == c.id;
    b.selected = ctx.seams.is_selected("comments_map", c.id);
    b.is_private = st.private_ids.contains(c.id);
    b.rush = rush_strength(st.rushes, c.id, st.now_s);
    paint_comment_badge(ctx.out.shapes, b);
    if (b.open && st.open_window) st.open_window(c, at);
  };
  if (ctx.doc != nullptr && ctx.txn != nullptr) {
    if (const auto map = ctx.doc->get_map("comments_map")) {
      map->for_each(*ctx.txn, [&](std::string_view, const platform::crdt::Value& v) {
        if (!v.is_bytes()) return;
        auto c = tools::view_frame::decode_canonical<model::CommentData>(v.as_bytes());
        if (c) paint_one(std::move(*c));
      });
    }
  }
  for (const model::CommentData& c : st.own_private) paint_one(c);
}

void paint_pins(paint::LayerContext& ctx, const PageLayers& l) {
  for (const PinPlace& p : l.pins->pins()) {
    if (p.page != ctx.frame.placement.page_index) continue;
    if (!ctx.seams.shows_markup(p.id, p.author)) continue;
    const Vec2 n = view_point(p.pos, ctx.turn);
    paint_audio_pin(ctx.out.shapes, ctx.frame.norm({n.x, n.y}), ctx.seams.is_selected("audios_map", p.id),
                    l.takes ? l.takes(p.id) : PinTakes{});
  }
}

// A page-normalised rectangle of the page's own frame in the view frame.
std::array<float, 4> view_rect(const std::array<float, 4>& r, Rotation turn) {
  const NormPoint a = turn.to_view_point(r[0], r[1]), b = turn.to_view_point(r[2], r[3]);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

void paint_bar_fixer(paint::LayerContext& ctx, const BarFixerPage& fixer,
                     const std::function<void(const Rect&)>& band_drawn) {
  namespace au = notation_tools::audition;
  const Rect page = ctx.frame.placement.page_rect;
  if (!fixer.doubts.empty()) {
    std::vector<au::UnreadableBar> bars;
    for (const FixerDoubt& d : fixer.doubts) {
      const auto v = view_rect(d.band, ctx.turn);
      au::UnreadableBar b;
      b.reason = d.reason;
      b.page = ctx.frame.placement.page_index;
      b.bar = static_cast<std::uint32_t>(d.bar);
      b.x0 = v[0], b.top = v[1], b.x1 = v[2], b.bottom = v[3];
      b.partly_read = d.partly_read;
      bars.push_back(std::move(b));
    }
    // Tags are measured as the proportional font's average advance.
    const au::Measure measure = [](const std::string& text, float size) {
      return au::Vec2{0.55f * size * static_cast<float>(text.size()), size};
    };
    au::Shapes shapes;
    au::paint_unverified_marks(shapes, measure, bars, {page.min.x, page.min.y, page.max.x, page.max.y});
    for (theme::Shape& sh : au::to_theme(shapes)) ctx.out.shapes.push_back(std::move(sh));
  }
  for (const auto& band : fixer.session_bands) {
    const auto v = view_rect(band, ctx.turn);
    const Rect r{ctx.frame.norm({v[0], v[1]}), ctx.frame.norm({v[2], v[3]})};
    if (fixer.doubts.empty() || fixer.original)
      ctx.out.shapes.push_back(theme::RectShape{r, 2, {}, {1.5f, fixer.accent}});
    if (band_drawn) band_drawn(r);
  }
}

std::vector<TapeOnPage> tapes_on_page(const platform::crdt::Doc& doc, std::uint16_t page,
                                      shared::masking_tape::FlashTracker& tracker, std::uint64_t now,
                                      const paint::MarkupSeams& seams) {
  namespace mt = shared::masking_tape;
  std::vector<TapeOnPage> out;
  auto txn = doc.transact();
  if (!txn) return out;
  const auto masks = doc.get_map("masks_map");
  if (!masks) return out;
  std::vector<mt::MaskingTapeData> tapes;
  masks->for_each(*txn, [&](std::string_view, const platform::crdt::Value& v) {
    if (!v.is_bytes()) return;
    auto t = tools::view_frame::decode<mt::MaskingTapeData>(v.as_bytes());
    if (!t || t->page_index != page || !seams.shows_markup(t->id, t->author)) return;
    tapes.push_back(std::move(*t));
  });
  mt::paint_order(tapes);
  const auto states = doc.get_map("mask_states_map");
  for (mt::MaskingTapeData& t : tapes) {
    mt::MaskStateData st;
    if (states) {
      if (const platform::crdt::Value* v = states->get(*txn, t.id); v && v->is_bytes())
        st = tools::view_frame::decode_mask_state(v->as_bytes()).value_or(mt::MaskStateData{}).sanitized();
    }
    tracker.observe(t.id, st, now);
    const mt::Cover c = mt::cover(st, tracker.flash(t.id, now), tracker.unveil(t.id, now));
    TapeOnPage on;
    on.selected = seams.is_selected("masks_map", t.id);
    on.tape = std::move(t);
    on.opacity = c.opacity;
    on.unveil = c.progress;
    out.push_back(std::move(on));
  }
  return out;
}

void install_page_layers(paint::MarkupInput& in, const PageLayers& l) {
  if (l.comments != nullptr)
    in.hooks[kCommentLayer] = [&l](paint::LayerContext& ctx) { paint_comments(ctx, *l.comments); };
  if (l.pins != nullptr) in.hooks[kAudioLayer] = [&l](paint::LayerContext& ctx) { paint_pins(ctx, l); };
  if (l.tapes)
    in.hooks[kTapeLayer] = [&l](paint::LayerContext& ctx) {
      paint_tapes(ctx.out.shapes, ctx.frame, l.tapes(ctx.frame.placement.page_index));
    };
  if (l.bar_fixer)
    in.hooks[kBarFixerLayer] = [&l](paint::LayerContext& ctx) {
      if (auto f = l.bar_fixer(ctx.frame.placement.page_index)) paint_bar_fixer(ctx, *f, l.bar_band_drawn);
    };
  if (!l.cursors.empty())
    in.hooks[kPointerLayer] = [&l](paint::LayerContext& ctx) { paint_pointers(ctx.out.shapes, ctx.frame, l.cursors); };
  if (l.flashes != nullptr)
    in.hooks[kFlashLayer] = [&l](paint::LayerContext& ctx) {
      paint_flashes(ctx.out.shapes, ctx.frame, *l.flashes, l.flash_now);
    };
  if (l.part_lines)
    in.hooks[kPartLineLayer] = [&l](paint::LayerContext& ctx) {
      const std::vector<PartLine> lines = l.part_lines(ctx.frame.placement.page_index);
      paint_part_lines(ctx.out.shapes, part_line_segments(lines, l.crop_turn, ctx.frame.placement.page_rect));
    };
  if (!l.beacons.empty())
    in.hooks[kBeaconLayer] = [&l](paint::LayerContext& ctx) {
      paint_beacons(ctx.out.shapes, ctx.frame, l.beacons, ctx.turn, l.dark_rosewood);
    };
}

}  // namespace client::canvas::overlays
