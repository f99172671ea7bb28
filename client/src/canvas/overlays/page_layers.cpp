#include "client/src/canvas/overlays/page_layers.hpp"

#include <algorithm>
#include <cmath>

#include "client/src/notation_tools/audition_painters.hpp"
#include "client/src/tools/view_frame.hpp"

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

namespace {

namespace au = notation_tools::audition;

au::Rgba rgba(Color32 c) { return {c.r, c.g, c.b, c.a}; }
au::Rect au_rect(const Rect& r) { return {r.min.x, r.min.y, r.max.x, r.max.y}; }
Rect screen_rect(const PageFrame& frame, const std::array<float, 4>& n) {
  const Vec2 a = frame.norm({std::min(n[0], n[2]), std::min(n[1], n[3])});
  const Vec2 b = frame.norm({std::max(n[0], n[2]), std::max(n[1], n[3])});
  return {a, b};
}
au::Measure measure_or_estimate(const au::Measure& m) {
  if (m) return m;
  // Without the toolkit's fonts a text is measured as the proportional font's average advance.
  return [](const std::string& text, float size) {
    return au::Vec2{0.55f * size * static_cast<float>(text.size()), size};
  };
}
void add(paint::LayerContext& ctx, const au::Shapes& shapes) {
  for (theme::Shape& sh : au::to_theme(shapes)) ctx.out.shapes.push_back(std::move(sh));
}
float dial_pulse(double now_s) { return static_cast<float>(std::abs(std::sin(4 * now_s))); }

}  // namespace

std::optional<Rect> paint_playback(paint::LayerContext& ctx, int layer, const PlaybackPage& pb,
                                   const au::Measure& measure) {
  const au::Measure m = measure_or_estimate(measure);
  const au::Rect page = au_rect(ctx.frame.placement.page_rect);
  const au::Rgba accent = rgba(pb.accent);
  au::Shapes shapes;
  std::optional<Rect> playhead;
  switch (layer) {
    case kAuditionDialLayer:
      if (pb.remote_dial) au::paint_dial(shapes, m, *pb.remote_dial, page, accent, dial_pulse(pb.now_s));
      break;
    case kNotePreviewLayer:
      if (pb.note_preview) au::paint_note_preview(shapes, m, *pb.note_preview, pb.now_s, page, accent);
      break;
    case kDoubtfulBarsLayer:
      if (pb.doubtful) au::paint_score_doubtful(shapes, *pb.doubtful, ctx.frame.placement.page_index, page);
      break;
    case kPlayheadLayer:
      if (pb.playhead) {
        const au::Rect r = au::paint_score_playhead(shapes, m, *pb.playhead, page, accent);
        playhead = Rect{{r.x0, r.y0}, {r.x1, r.y1}};
      }
      break;
    default: break;
  }
  add(ctx, shapes);
  return playhead;
}

PassagePainted paint_passage(paint::LayerContext& ctx, const PassagePage& pp, const au::Measure& measure) {
  const au::Measure m = measure_or_estimate(measure);
  const au::Rect page = au_rect(ctx.frame.placement.page_rect);
  const au::Rgba accent = rgba(pp.accent);
  PassagePainted painted;
  au::Shapes shapes;
  if (pp.drag) au::dashed_rect(shapes, au_rect(screen_rect(ctx.frame, *pp.drag)), 1.5f, accent);
  if (pp.selection && !pp.selection->adjusting) {
    const PassageSelection& sel = *pp.selection;
    const au::Rect s = au_rect(screen_rect(ctx.frame, sel.rect));
    const bool reading = sel.label.has_value();
    const std::string label = reading ? *sel.label : std::string("Reading the score\u2026");
    // The label stays above the rows of verdict thumbnails.
    float limit = s.y0 - 4;
    if (reading)
      for (const au::RowItem& row : au::thumb_rows(sel.unreadable, sel.rules, s, page))
        limit = std::min(limit, row.top - 3);
    au::paint_selection_label_at(shapes, m, s, reading ? sel.display_mode : 2, sel.playing, label, accent,
                                 std::min(s.y0 - 4, limit));
    if (reading) {
      if (sel.display_mode == 1 && sel.show_unverified) au::paint_unverified_marks(shapes, m, sel.unreadable, page);
      bool rows = !sel.unreadable.empty();
      if (rows && sel.display_mode == 1)
        rows = sel.verdict_shown && std::any_of(sel.unreadable.begin(), sel.unreadable.end(), sel.verdict_shown);
      if (rows) {
        au::RowsPaint r = au::paint_verdict_rows(
            m, sel.unreadable, sel.rules, s, page, sel.verdict, sel.note, sel.picture, sel.inspected,
            pp.pointer ? std::optional<au::Vec2>(au::Vec2{pp.pointer->x, pp.pointer->y}) : std::nullopt);
        shapes.insert(shapes.end(), r.shapes.begin(), r.shapes.end());
        painted.thumbs = std::move(r.thumbs);
        painted.fixes = std::move(r.fixes);
      } else {
        painted.rows_cleared = true;
      }
    }
  }
  if (pp.local_dial) au::paint_dial(shapes, m, *pp.local_dial, page, accent, dial_pulse(pp.now_s));
  add(ctx, shapes);
  return painted;
}

void paint_listener(paint::LayerContext& ctx, const ListenerPage& l) {
  const Color32 c = l.positive;
  const auto grown = [&](const std::array<float, 4>& box, float side, float vertical) {
    const Rect r = screen_rect(ctx.frame, box);
    return Rect{{r.min.x - side, r.min.y - vertical}, {r.max.x + side, r.max.y + vertical}};
  };
  // The follower's dial: its confidence as a filled share of a small ring at the band's corner.
  const auto dial = [&](const Rect& band, float confidence) {
    const float k = std::clamp(confidence, 0.0f, 1.0f);
    const Vec2 at{band.max.x - 10, band.min.y + 10};
    ctx.out.shapes.push_back(theme::CircleShape{at, 6, theme::kTransparent, theme::Stroke{1.5f, c}});
    ctx.out.shapes.push_back(theme::CircleShape{at, 6 * k, theme::scale_linear(c, 0.6f), {}});
  };
  if (l.bar_following) {
    if (!l.lit.empty()) {
      for (const ListenerLitBar& bar : l.lit) {
        // The lit band: washed by its glow and outlined.
        const Rect band = grown(bar.box, 0, 8);
        const float g = std::clamp(bar.glow, 0.0f, 1.0f);
        ctx.out.shapes.push_back(
            theme::RectShape{band, 4, theme::scale_linear(c, 0.16f * g), {1.5f, theme::scale_linear(c, g)}});
      }
      if (l.followed && l.followed->flagged) dial(grown(l.followed->box, 0, 8), l.followed->confidence);
    } else if (l.followed) {
      const Rect band = grown(l.followed->box, 2, 8);
      ctx.out.shapes.push_back(theme::RectShape{band, 4, theme::scale_linear(c, 0.16f), {1.5f, c}});
      if (l.followed->flagged) dial(band, l.followed->confidence);
    }
    return;
  }
  if (l.system) {
    const Rect band = grown(*l.system, 6, 8);
    ctx.out.shapes.push_back(theme::RectShape{band, 4, theme::scale_linear(c, 0.12f), {}});
    ctx.out.shapes.push_back(
        theme::RectShape{Rect{{band.min.x - 5, band.min.y}, {band.min.x - 2, band.max.y}}, 1.5f, c, {}});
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
  if (l.playback)
    for (int layer : {kAuditionDialLayer, kNotePreviewLayer, kDoubtfulBarsLayer, kPlayheadLayer})
      in.hooks[layer] = [&l, layer](paint::LayerContext& ctx) {
        const auto pb = l.playback(ctx.frame.placement.page_index);
        if (!pb) return;
        const auto drawn = paint_playback(ctx, layer, *pb, l.measure);
        if (drawn && l.playhead_drawn) l.playhead_drawn(*drawn);
      };
  if (l.passage)
    in.hooks[kPassageLayer] = [&l](paint::LayerContext& ctx) {
      if (auto pp = l.passage(ctx.frame.placement.page_index)) {
        const PassagePainted painted = paint_passage(ctx, *pp, l.measure);
        if (l.passage_painted) l.passage_painted(painted);
      }
    };
  if (l.listener)
    in.hooks[kListenerLayer] = [&l](paint::LayerContext& ctx) {
      if (auto lp = l.listener(ctx.frame.placement.page_index)) paint_listener(ctx, *lp);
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
