/*
 * Connects a page's overlay data to numbered hooks that the page painting runs later.
 * `install_page_layers` only decides which hooks exist; the data behind them is fetched or read
 * when a hook runs, with the page index and the turn of its context. Stored points are in the
 * canonical frame, so the comment, pin, mask and dot painters turn them into the view before
 * placing them on screen. `tapes_on_page` stands apart from the hooks and gathers the tape records
 * and covers that a tape layer's input carries.
 */
#include "client/src/canvas/overlays/page_layers.hpp"

#include <algorithm>
#include <memory>

#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/tools/placement.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"

namespace client::canvas::overlays {

namespace {

Vec2 view_point(const std::array<float, 2>& p, geometry::Rotation turn) {
  const geometry::NormPoint v = turn.to_view_point(p[0], p[1]);
  return {v.x, v.y};
}

// Paints comments from two sources through one lambda: the shared map, when the context has a
// document and a transaction, and then this user's private list. The private ones therefore lie on
// top and appear even without a document.
void paint_comments(paint::LayerContext& ctx, const CommentLayerState& st) {
  // Taken by value because the position is overwritten with its view-frame form; `open_window`
  // receives that turned copy, not the stored point.
  const auto paint_one = [&](model::CommentData c) {
    if (c.page_index != ctx.frame.placement.page_index) return;
    if (!ctx.seams.shows_markup(c.id, c.author)) return;
    const Vec2 n = view_point(c.pos, ctx.turn);
    c.pos = {n.x, n.y};
    const Vec2 at = ctx.frame.norm(c.pos);
    CommentBadge b;
    b.at = at;
    // A stored kind of 0 is left unset, which the badge treats as a plain comment.
    if (auto k = st.sign_kinds.find(c.id); k != st.sign_kinds.end() && k->second != 0) b.sign_kind = k->second;
    b.open = st.open_id && *st.open_id == c.id;
    b.selected = ctx.seams.is_selected("comments_map", c.id);
    b.is_private = st.private_ids.contains(c.id);
    b.rush = rush_strength(st.rushes, c.id, st.now_s);
    paint_comment_badge(ctx.out.shapes, b);
    // For a shared comment this runs inside the map's iteration, with the page's read transaction
    // still open.
    if (b.open && st.open_window) st.open_window(c, at, ctx.actions);
  };
  if (ctx.doc != nullptr && ctx.txn != nullptr) {
    if (const auto map = ctx.doc->get_map("comments_map")) {
      map->for_each(*ctx.txn, [&](std::string_view, const platform::crdt::Value& v) {
        if (!v.is_bytes()) return;
        // An entry that does not decode is passed over, and the rest are still painted.
        auto c = canvas::view_frame::decode_canonical<model::CommentData>(v.as_bytes());
        if (c) paint_one(std::move(*c));
      });
    }
  }
  for (const model::CommentData& c : st.own_private) paint_one(c);
}

void paint_audios(paint::LayerContext& ctx, const TakeViewer& viewer) {
  if (ctx.doc == nullptr || ctx.txn == nullptr) return;
  for (const PinOnPage& p :
       pins_on_page(*ctx.doc, *ctx.txn, ctx.frame.placement.page_index, viewer, ctx.seams.shows_markup)) {
    const Vec2 n = view_point(p.place.pos, ctx.turn);
    paint_audio_pin(ctx.out.shapes, ctx.frame.norm({n.x, n.y}), ctx.seams.is_selected("audios_map", p.place.id),
                    p.takes);
  }
}

}  // namespace

std::vector<TapeOnPage> tapes_on_page(const platform::crdt::Doc& doc, std::uint16_t page,
                                      shared::masking_tape::FlashTracker& tracker, std::uint64_t now,
                                      const paint::MarkupSeams& seams,
                                      const std::function<shared::masking_tape::Cover(std::string_view id)>& cover) {
  namespace mt = shared::masking_tape;
  std::vector<TapeOnPage> out;
  std::vector<mt::MaskingTapeData> tapes;
  {
    // This read serves the page's tapes only; the animation values read the shared states anew.
    auto txn = doc.transact();
    // An unavailable transaction gives an empty list, the same answer as a page without tapes.
    if (!txn) return out;
    tapes = tools::tapes_on_page(*txn, page);
  }
  // Hidden tapes go before the covers are computed, so the flash tracker is not consulted for
  // them.
  std::erase_if(tapes, [&](const mt::MaskingTapeData& t) { return !seams.shows_markup(t.id, t.author); });
  // Without a supplied `cover`, each tape opens a transaction of its own; the one that read the
  // records has ended with its block. If none can be opened, the tape gets a default cover.
  const auto cover_of = [&](std::string_view id) {
    if (cover) return cover(id);
    auto txn = doc.transact();
    return txn ? notation_tools::mask_cover(*txn, tracker, id, now) : mt::Cover{};
  };
  for (mt::MaskingTapeData& t : tapes) {
    const mt::Cover c = cover_of(t.id);
    TapeOnPage on;
    // The id is needed here and for the cover above, so both come before the record is moved out
    // of `t` on the next line.
    on.selected = seams.is_selected("masks_map", t.id);
    on.tape = std::move(t);
    on.opacity = c.opacity;
    on.unveil = c.progress;
    out.push_back(std::move(on));
  }
  return out;
}

// Most hooks hold a reference to `l` itself, so a temporary or a changed `PageLayers` would show
// when the page is painted. Presence is tested now, contents are read later: an input that is
// absent here gets no hook even if it is filled in afterwards.
void install_page_layers(paint::MarkupInput& in, const PageLayers& l) {
  if (l.comments != nullptr)
    in.hooks[kCommentLayer] = [&l](paint::LayerContext& ctx) { paint_comments(ctx, *l.comments); };
  if (l.pins) in.hooks[kAudioLayer] = [&l](paint::LayerContext& ctx) { paint_audios(ctx, *l.pins); };
  if (l.tapes)
    in.hooks[kTapeLayer] = [&l](paint::LayerContext& ctx) {
      paint_masking_tapes(ctx.out.shapes, ctx.frame, l.tapes(ctx.frame.placement.page_index));
    };
  if (l.tape_flash_running)
    in.hooks[kTapeFlashLayer] = [&l](paint::LayerContext&) {
      // Draws nothing; the slot exists so that the request for another frame is made during this
      // page's painting.
      if (l.tape_flash_running()) theme::request_repaint();
    };
  if (l.fingering_masks)
    in.hooks[kFingeringMaskLayer] = [&l](paint::LayerContext& ctx) {
      for (const auto& r : l.fingering_masks(ctx.frame.placement.page_index)) {
        const geometry::NormPoint a = ctx.turn.to_view_point(r[0], r[1]), b = ctx.turn.to_view_point(r[2], r[3]);
        const Vec2 p = ctx.frame.norm({a.x, a.y}), q = ctx.frame.norm({b.x, b.y});
        // A turn can swap which corner is the smaller one. With a quarter turn taking (x, y) to (1
        // − y, x), the corners (0.1, 0.2) and (0.3, 0.4) become (0.8, 0.1) and (0.6, 0.3), so the
        // box is rebuilt from the minima and maxima.
        const Rect box{{std::min(p.x, q.x), std::min(p.y, q.y)}, {std::max(p.x, q.x), std::max(p.y, q.y)}};
        ctx.out.shapes.push_back(theme::RectShape{box, 0, Color32{255, 255, 255, 255}, {}});
      }
    };
  if (const BarFixerLayers* bar_fixes = l.bar_fixes) {
    // The page's fixes are read once in its call, by layer 2, and their dots painted from the same
    // reading by layer 3; nothing of them outlives the call.
    auto read = std::make_shared<std::optional<FixesPage>>();
    // Both closures hold the same shared reading, which also keeps it alive after this function
    // returns. Each run replaces it, so a page without fixes clears what was there.
    in.hooks[kBarFixPatchesLayer] = [bar_fixes, read](paint::LayerContext& ctx) {
      *read = bar_fixes->fixes(ctx.frame.placement.page_index, ctx.doc);
      if (const auto& f = *read)
        for (const auto& p : f->patches)
          paint_patch(ctx.out.shapes, ctx.frame, ctx.turn, p, Color32{0, 0, 0, 255}, f->music_font);
    };
    // Depends on layer 2 having run first: with no reading yet, no dots are painted.
    in.hooks[kBarFixMarksLayer] = [read](paint::LayerContext& ctx) {
      if (const auto& f = *read)
        for (const auto& m : f->marks) {
          const geometry::NormPoint v = ctx.turn.to_view_point(m[0], m[1]);
          ctx.out.shapes.push_back(theme::CircleShape{ctx.frame.norm({v.x, v.y}), 2, f->mark_color, {}});
        }
    };
    // Forwards the one-shot word when the painting asks for it. Calling it here at installation
    // would use the word up too early.
    in.take_fix_written = [bar_fixes] { return bar_fixes->take_fix_written(); };
    in.hooks[kBarFixerLayer] = [bar_fixes](paint::LayerContext& ctx) {
      if (auto f = bar_fixes->bar_fixer(ctx.frame.placement.page_index))
        paint_bar_fixer(ctx, *f, [bar_fixes](const Rect& band) { bar_fixes->bar_band_drawn(band); });
    };
  }
  if (l.playback)
    for (int layer : {kAuditionDialLayer, kNotePreviewLayer, kDoubtfulBarsLayer, kPlayheadLayer})
      in.hooks[layer] = [&l, layer](paint::LayerContext& ctx) {
        // Each of the four layers asks for the page's playback separately, so the callback can run
        // four times for one page. `layer` is captured by value because the loop variable is gone
        // by the time the hook runs.
        const auto pb = l.playback(ctx.frame.placement.page_index);
        if (!pb) return;
        const std::optional<Rect> playhead = paint_playback(ctx, layer, *pb, l.measure);
        if (playhead && l.playhead_drawn) l.playhead_drawn(*playhead);
      };
  if (l.listener)
    in.hooks[kListenerLayer] = [&l](paint::LayerContext& ctx) {
      if (auto lp = l.listener(ctx.frame.placement.page_index)) paint_listener(ctx, *lp);
    };
  // An empty span installs no hook, so the pointer layer costs nothing when no one else is
  // present.
  if (!l.cursors.empty())
    in.hooks[kPointerLayer] = [&l](paint::LayerContext& ctx) { paint_pointers(ctx.out.shapes, ctx.frame, l.cursors); };
  if (l.flashes != nullptr)
    in.hooks[kFlashLayer] = [&l](paint::LayerContext& ctx) {
      paint_flashes(ctx.out.shapes, ctx.frame, *l.flashes, l.flash_now);
    };
  if (l.part_lines)
    in.hooks[kPartLineLayer] = [&l](paint::LayerContext& ctx) {
      const std::vector<PartLine> lines = l.part_lines(ctx.frame.placement.page_index);
      // The lines are turned by the crop's turn and not by `ctx.turn`, which the other layers here
      // use.
      paint_part_lines(ctx.out.shapes, part_line_segments(lines, l.crop_turn, ctx.frame.placement.page_rect));
    };
  if (!l.beacons.empty())
    in.hooks[kBeaconLayer] = [&l](paint::LayerContext& ctx) {
      paint_beacons(ctx.out.shapes, ctx.frame, l.beacons, ctx.turn, l.dark_rosewood);
    };
}

}  // namespace client::canvas::overlays
