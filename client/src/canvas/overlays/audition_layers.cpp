// The audition's, the bar fixer's and the listening follower's layers of one page: score
// playback, the passage audition with its verdict rows, the bars in doubt, and the followed bars.
#include <algorithm>
#include <cmath>

#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/tools/audition_painters.hpp"
#include "shared/src/audio_tracker/highlight.hpp"

namespace client::canvas::overlays {

namespace {

// A page-normalised rectangle of the page's own frame in the view frame.
std::array<float, 4> view_rect(const std::array<float, 4>& r, geometry::Rotation turn) {
  // A turn can swap which corner is least, so the corners are sorted again afterwards. If a
  // quarter turn sends (x, y) to (1 - y, x), the box {0.1, 0.2, 0.3, 0.4} gives the corners (0.8,
  // 0.1) and (0.6, 0.3), and the result is {0.6, 0.1, 0.8, 0.3}.
  const geometry::NormPoint a = turn.to_view_point(r[0], r[1]), b = turn.to_view_point(r[2], r[3]);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

namespace au = ::client::tools::audition;

// Declared ahead because paint_bar_fixer calls both, while their bodies stand in later unnamed
// namespace blocks of this file.
void paint_bar_fixer_dial(paint::LayerContext& ctx, const BarFixerPage& fixer);
au::Measure measure_or_estimate(const au::Measure& m);
au::Rect au_rect(const Rect& r) { return {r.min.x, r.min.y, r.max.x, r.max.y}; }
// The audition's painter of this page at the frame's time: restricted to the page, as far as the
// board shows it.
au::Painter page_painter(const paint::LayerContext& ctx, au::Shapes& out, au::Measure m, double time = 0) {
  // The painter collects into `out`, not into the page's list: nothing shows until the caller
  // passes that list to add().
  return {out, std::move(m), au::page_clip(au_rect(ctx.frame.placement.page_rect), au_rect(ctx.frame.placement.visible)),
          time};
}
// The painter's shapes into the page's list, drawn cut at the painter's part of the screen: a
// mark reaching past the page's edge shows only on the page.
void add(paint::LayerContext& ctx, const au::Shapes& shapes) {
  // The clip entry names its shapes by a half-open index range: three shapes added to a list of
  // ten give {10, 13}. Inserting or removing shapes before that range afterwards would make the
  // clip cover the wrong ones.
  const std::size_t begin = ctx.out.shapes.size();
  for (theme::Shape& sh : au::to_theme(shapes)) ctx.out.shapes.push_back(std::move(sh));
  if (ctx.out.clipped && ctx.out.shapes.size() > begin) {
    const au::Rect c = au::page_clip(au_rect(ctx.frame.placement.page_rect), au_rect(ctx.frame.placement.visible));
    ctx.out.clipped->push_back({begin, ctx.out.shapes.size(), Rect{{c.x0, c.y0}, {c.x1, c.y1}}});
  }
}

}  // namespace

// Later shapes cover earlier ones, so the order is the stacking: signs and font boxes, handles,
// doubts, bands, then the pick, the tried patches and the dial. Boxes arrive in the page's own
// frame and are turned into the view frame here.
void paint_bar_fixer(paint::LayerContext& ctx, const BarFixerPage& fixer,
                     const std::function<void(const Rect&)>& band_drawn) {
  const Rect page = ctx.frame.placement.page_rect;
  const auto screen = [&](const std::array<float, 4>& b) {
    const auto v = view_rect(b, ctx.turn);
    return Rect{ctx.frame.norm({v[0], v[1]}), ctx.frame.norm({v[2], v[3]})};
  };
  // The signs the reader could not name, the one being named outlined twice as wide.
  for (const auto& b : fixer.unknown_signs) {
    // The sign being named is matched by exact equality of its four floats, so it has to be an
    // unaltered copy of an entry in the list.
    const bool picked = fixer.sign && *fixer.sign == b;
    ctx.out.shapes.push_back(theme::RectShape{screen(b).expand(1.5f, 1.5f), 2, theme::rgba(54, 16, 16, 64),
                                              {picked ? 2.0f : 1.0f, theme::rgb(0xD6, 0x40, 0x40)}});
  }
  for (const auto& b : fixer.font_boxes)
    ctx.out.shapes.push_back(
        theme::RectShape{screen(b).expand(1.5f, 1.5f), 2, theme::at_opacity(fixer.green, 0.18f), {1.5f, fixer.green}});
  // A handle between staves: its line, and a pill 24 points right of its start saying what a
  // click there does.
  for (const auto& h : fixer.handles) {
    const Color32 k = h.join ? fixer.accent : fixer.red;
    // Left and right share one y, so the box has no height and its two corners are the ends of the
    // line. After a quarter turn it is a vertical line.
    const Rect r = screen({h.left, h.y, h.right, h.y});
    ctx.out.shapes.push_back(theme::LineShape{r.min, r.max, {1.0f, theme::at_opacity(k, 0.6f)}});
    // The start is turned on its own instead of being read from r.min, since sorting the corners
    // may have made the handle's left end the far one. The pill is 44 points wide and centred 24
    // points to the right, so it begins 2 points past the start.
    const geometry::NormPoint start = ctx.turn.to_view_point(h.left, h.y);
    const Vec2 at = ctx.frame.norm({start.x, start.y}) + Vec2{24, 0};
    ctx.out.shapes.push_back(theme::RectShape{{at - Vec2{22, 8}, at + Vec2{22, 8}}, 8, k, {}});
    theme::TextShape t;
    t.pos = at;
    t.anchor = {0.5f, 0.5f};
    t.text = h.join ? "Join" : "Split";
    t.size = 11;
    t.color = theme::kWhite;
    ctx.out.shapes.push_back(std::move(t));
  }
  if (!fixer.doubts.empty()) {
    std::vector<au::UnreadableBar> bars;
    for (const FixerDoubt& d : fixer.doubts) {
      const auto v = view_rect(d.band, ctx.turn);
      au::UnreadableBar b;
      b.reason = d.reason;
      b.bar = static_cast<std::uint32_t>(d.bar);
      // view_rect answers left, top, right, bottom. The values stay page-normalised, and the
      // painter gets the page's rectangle along with them.
      b.x0 = v[0], b.staff_top = v[1], b.x1 = v[2], b.staff_bottom = v[3];
      b.partial = d.partly_read;
      bars.push_back(std::move(b));
    }
    au::Shapes shapes;
    au::paint_unverified_marks(page_painter(ctx, shapes, measure_or_estimate(fixer.measure)), bars, au_rect(page));
    add(ctx, shapes);
  }
  for (const BarFixerPage::Band& band : fixer.bands) {
    const auto v = view_rect(band.box, ctx.turn);
    const Rect r{ctx.frame.norm({v[0], v[1]}), ctx.frame.norm({v[2], v[3]})};
    if (!band.context) {
      // While doubts are marked, the working band goes without its outline unless the original is
      // shown. band_drawn still gets the band's screen rectangle in both cases.
      if (fixer.doubts.empty() || fixer.original)
        ctx.out.shapes.push_back(theme::RectShape{r, 2, {}, {1.5f, fixer.accent}});
      if (band_drawn) band_drawn(r);
      continue;
    }
    ctx.out.shapes.push_back(theme::RectShape{r, 2, fixer.context_tint, {1, fixer.border}});
    theme::TextShape t;
    t.pos = {r.min.x + 2, r.min.y - 2};
    // The anchor puts the text's bottom left corner at the position, so the label stands just
    // above the band.
    t.anchor = {0, 1};
    t.text = "Read only";
    t.size = 11;
    t.color = Color32{0x60, 0x60, 0x60, 255};
    ctx.out.shapes.push_back(std::move(t));
  }
  // The original view stops before the pick and the tried patches, so none of the tried changes
  // cover the print; the dial is still painted.
  if (fixer.original) {
    paint_bar_fixer_dial(ctx, fixer);
    return;
  }
  if (fixer.pick) {
    const auto v = view_rect(*fixer.pick, ctx.turn);
    const Rect r{ctx.frame.norm({v[0], v[1]}), ctx.frame.norm({v[2], v[3]})};
    ctx.out.shapes.push_back(theme::RectShape{r.expand(1.5f, 1.5f), 2, {}, {1, fixer.accent}});
  }
  // Patches come after the bands because their white-outs are opaque, and a later patch covers an
  // earlier one where they overlap.
  for (const auto& p : fixer.tried) paint_patch(ctx.out.shapes, ctx.frame, ctx.turn, p, fixer.accent, fixer.music_font);
  paint_bar_fixer_dial(ctx, fixer);
}

namespace {

namespace av = ::client::tools::audition_verdict;

au::Rgba rgba(Color32 c) { return {c.r, c.g, c.b, c.a}; }
// Applies no turn, unlike view_rect: the box has to be in the view frame already. Sorting the
// corners lets a drag made up or to the left give a proper rectangle.
Rect screen_rect(const PageFrame& frame, const std::array<float, 4>& n) {
  const Vec2 a = frame.norm({std::min(n[0], n[2]), std::min(n[1], n[3])});
  const Vec2 b = frame.norm({std::max(n[0], n[2]), std::max(n[1], n[3])});
  return {a, b};
}
au::Measure measure_or_estimate(const au::Measure& m) {
  if (m) return m;
  // Without the toolkit's fonts a text is measured as the proportional font's average advance.
  return [](const std::string& text, float size) {
    // Ten bytes at size 12 come to 0.55 * 12 * 10 = 66 wide and 12 high. The length counts bytes,
    // so text beyond ASCII is estimated wider than its characters.
    return au::Vec2{0.55f * size * static_cast<float>(text.size()), size};
  };
}
// Swings between 0 and 1 and repeats about every 0.79 seconds (pi / 4), starting from 0 at time 0
// and first reaching 1 near 0.39.
float dial_pulse(double now_s) { return static_cast<float>(std::abs(std::sin(4 * now_s))); }

}  // namespace

// Paints one layer per call, so that the caller can place other layers between them. A rectangle
// comes back only from the playhead layer, and only while there is a playhead; an unknown layer
// number adds nothing.
std::optional<Rect> paint_playback(paint::LayerContext& ctx, int layer, const PlaybackPage& pb,
                                   const au::Measure& measure) {
  const au::Rect page = au_rect(ctx.frame.placement.page_rect);
  const au::Rgba accent = rgba(pb.accent);
  au::Shapes shapes;
  const au::Painter painter = page_painter(ctx, shapes, measure_or_estimate(measure), pb.now_s);
  std::optional<Rect> playhead;
  switch (layer) {
    case kAuditionDialLayer:
      if (pb.remote_dial) au::paint_dial(painter, *pb.remote_dial, page, accent, dial_pulse(pb.now_s));
      break;
    case kNotePreviewLayer:
      if (pb.note_preview) au::paint_note_preview(painter, *pb.note_preview, page, accent);
      break;
    case kDoubtfulBarsLayer:
      if (pb.doubtful) au::paint_score_doubtful(painter, *pb.doubtful, ctx.frame.placement.page_index, page);
      break;
    case kPlayheadLayer:
      if (pb.playhead) {
        const au::Rect r = au::paint_score_playhead(painter, *pb.playhead, page, accent);
        playhead = Rect{{r.x0, r.y0}, {r.x1, r.y1}};
      }
      break;
    default: break;
  }
  add(ctx, shapes);
  return playhead;
}

// Paints the drag outline, then the settled selection with its label, marks and verdict rows, and
// the local dial last. What the rows report about thumbnails, fixes, tooltip and pointer shape
// goes back to the caller in the result; it stays at its defaults when no rows are painted.
PassagePainted paint_audition(paint::LayerContext& ctx, const PassagePage& pp, const au::Measure& measure) {
  const au::Measure m = measure_or_estimate(measure);
  const au::Rect page = au_rect(ctx.frame.placement.page_rect);
  const au::Rgba accent = rgba(pp.accent);
  PassagePainted painted;
  au::Shapes shapes;
  const au::Painter painter = page_painter(ctx, shapes, m);
  if (pp.drag) au::dashed_rect(painter, au_rect(screen_rect(ctx.frame, *pp.drag)), 1.5f, accent);
  if (pp.selection && !pp.selection->adjusting) {
    const PassageSelection& sel = *pp.selection;
    const au::Rect s = au_rect(screen_rect(ctx.frame, sel.rect));
    // A selection without a label is still being read: it shows the waiting text in display mode 2
    // and gets neither marks nor rows.
    const bool reading = sel.label.has_value();
    const std::string label = reading ? *sel.label : std::string("Reading the score\u2026");
    // The label stays above the rows of verdict thumbnails.
    float limit = s.y0 - 4;
    if (reading && sel.passage)
      for (const av::RowItem& row : av::thumb_rows(*sel.passage, s, page))
        limit = std::min(limit, row.top - 3);
    // With the selection's top at 200 the limit starts at 196. Rows whose tops are at 180 and 150
    // lower it to 177 and then 147, and the label is placed by 147.
    au::paint_selection_label_at(painter, s, reading ? sel.display_mode : 2, sel.playing, label, accent,
                                 std::min(s.y0 - 4, limit));
    if (reading) {
      if (sel.display_mode == 1 && sel.show_unverified) {
        // The pointer counts only while it is over the page where it is shown: a tag hanging
        // below the page's edge, or a box's overhang above it, lies off the page.
        au::UnverifiedUi ui;
        const auto on_page = [&](au::Vec2 p) {
          return page.contains(p) && au_rect(ctx.frame.placement.visible).contains(p);
        };
        if (pp.pointer && on_page({pp.pointer->x, pp.pointer->y})) ui.pointer = au::Vec2{pp.pointer->x, pp.pointer->y};
        // The tooltip is not painted here: it is copied out through the caller's pointer, which
        // the callback holds by value.
        if (pp.unverified_tip) ui.show_tooltip = [tip = pp.unverified_tip](const au::Tooltip& t) { *tip = t; };
        (void)au::paint_unverified(ui, painter, sel.unreadable, page);
      }
      bool rows = !sel.unreadable.empty();
      // In display mode 1 the rows also need a verdict_shown that holds for at least one
      // unreadable bar; without that function there are none. Other modes skip this test.
      if (rows && sel.display_mode == 1)
        rows = sel.verdict_shown && std::any_of(sel.unreadable.begin(), sel.unreadable.end(), sel.verdict_shown);
      // A passage whose rows wait until it has been heard shows none yet.
      rows = rows && sel.passage && !av::row_bars(*sel.passage).empty();
      if (rows) {
        av::RowsPaint r = av::paint_verdict_rows(
            nullptr, m, ctx.frame.placement.page_index, *sel.passage, s, page, sel.verdict, sel.note, sel.picture, sel.inspected,
            pp.pointer ? std::optional<au::Vec2>(au::Vec2{pp.pointer->x, pp.pointer->y}) : std::nullopt,
            pp.serif_measure);
        // The rows are drawn whole, over the marks, where their own layout puts them.
        add(ctx, shapes);
        // The painter keeps writing to this list and the closing add() sends it again, so without
        // the clear the label and marks already added would be painted twice.
        shapes.clear();
        for (theme::Shape& sh : au::to_theme(r.shapes)) ctx.out.shapes.push_back(std::move(sh));
        painted.thumbs = std::move(r.thumbs);
        painted.fixes = std::move(r.fixes);
        painted.tooltip = std::move(r.tooltip);
        painted.pointing_hand = r.pointing_hand;
      } else {
        av::clear_thumbs(nullptr);
      }
    }
  }
  // Outside the selection's block, so the dial shows even with no selection or while one is being
  // adjusted.
  if (pp.local_dial) au::paint_dial(painter, *pp.local_dial, page, accent, dial_pulse(pp.now_s));
  add(ctx, shapes);
  return painted;
}

namespace {
void paint_bar_fixer_dial(paint::LayerContext& ctx, const BarFixerPage& fixer) {
  // Called on both ways out of paint_bar_fixer as its last step, so that the dial lies over the
  // bands and patches.
  if (!fixer.dial) return;
  au::Shapes shapes;
  au::paint_dial(page_painter(ctx, shapes, measure_or_estimate(fixer.measure)), *fixer.dial,
                 au_rect(ctx.frame.placement.page_rect), rgba(fixer.accent), dial_pulse(fixer.now_s));
  add(ctx, shapes);
}
}  // namespace

namespace {
// Every channel (the colour is premultiplied) times k.
Color32 listener_scaled(Color32 c, float k) {
  // Alpha has to shrink with the colour to keep it premultiplied: {200, 100, 0, 200} at 0.5
  // becomes {100, 50, 0, 100}.
  return {theme::round_channel(c.r * k), theme::round_channel(c.g * k), theme::round_channel(c.b * k),
          theme::round_channel(c.a * k)};
}
}  // namespace

theme::Shapes acoustic_turn::paint_band_piece(Rect band, const ListenerLitBar& piece, Color32 color) {
  theme::Shapes sh;
  const float x0 = band.min.x + std::clamp(piece.from, 0.0f, 1.0f) * band.width();
  const float x1 = band.min.x + std::clamp(piece.to, 0.0f, 1.0f) * band.width();
  if (x1 - x0 < 0.5f) return sh;
  namespace highlight = shared::audio_tracker::highlight;
  // The light is worked out at the two ends only, and the mesh blends the vertex colours between
  // them.
  const Color32 left = listener_scaled(color, 0.24f * highlight::band_light(piece.start_offset));
  const Color32 right = listener_scaled(color, 0.24f * highlight::band_light(piece.end_offset));
  theme::MeshShape quad;
  quad.vertices = {
      {{x0, band.min.y}, left}, {{x1, band.min.y}, right}, {{x1, band.max.y}, right}, {{x0, band.max.y}, left}};
  quad.indices = {0, 1, 2, 0, 2, 3};
  sh.push_back(std::move(quad));
  return sh;
}

theme::Shapes acoustic_turn::paint_dial(Rect band, Color32 color, float progress) {
  // The 2 points kept at each side hold the line within the band: for a band from 100 to 300,
  // progress 0 stands at 102, 0.5 at 200 and 1 at 298.
  const float x = band.min.x + 2 + std::clamp(progress, 0.0f, 1.0f) * (band.width() - 4);
  theme::Shapes sh;
  sh.push_back(theme::LineShape{{x, band.min.y}, {x, band.max.y}, {3, listener_scaled(color, 0.45f)}});
  sh.push_back(theme::CircleShape{{x, band.min.y}, 4.5f, color, {}});
  return sh;
}

// Bar following takes precedence: while it is on, the system band is not painted, even when there
// is no bar to show. Lit pieces in turn replace the plain frame around the followed bar.
void paint_listener(paint::LayerContext& ctx, const ListenerPage& l) {
  const Color32 c = l.positive;
  // Growth is in screen points, added after the box has been placed, so the margins stay the same
  // at every zoom.
  const auto grown = [&](const std::array<float, 4>& box, float side, float vertical) {
    const Rect r = screen_rect(ctx.frame, box);
    return Rect{{r.min.x - side, r.min.y - vertical}, {r.max.x + side, r.max.y + vertical}};
  };
  const auto put = [&](theme::Shapes shapes) {
    for (auto& s : shapes) ctx.out.shapes.push_back(std::move(s));
  };
  if (l.bar_following) {
    if (!l.lit.empty()) {
      // No growth at the sides, so that pieces which touch do not overlap and tint the shared
      // strip twice.
      for (const ListenerLitBar& piece : l.lit) put(acoustic_turn::paint_band_piece(grown(piece.box, 0, 8), piece, c));
      // The dial's place across the bar is the confidence, not a time: it stands further right the
      // surer the follower is.
      if (l.followed && l.followed->flagged)
        put(acoustic_turn::paint_dial(grown(l.followed->box, 0, 8), c, l.followed->confidence));
    } else if (l.followed) {
      const Rect band = grown(l.followed->box, 2, 8);
      ctx.out.shapes.push_back(theme::RectShape{band, 4, theme::at_opacity(c, 0.16f), {1.5f, c}});
      if (l.followed->flagged) put(acoustic_turn::paint_dial(band, c, l.followed->confidence));
    }
    return;
  }
  if (l.system) {
    const Rect band = grown(*l.system, 6, 8);
    ctx.out.shapes.push_back(theme::RectShape{band, 4, theme::at_opacity(c, 0.12f), {}});
    // A strip 3 points wide, 2 points clear of the band's left edge.
    ctx.out.shapes.push_back(
        theme::RectShape{Rect{{band.min.x - 5, band.min.y}, {band.min.x - 2, band.max.y}}, 1.5f, c, {}});
  }
}

}  // namespace client::canvas::overlays
