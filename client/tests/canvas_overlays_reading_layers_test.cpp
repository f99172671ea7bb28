// The overlay layers in the page painting that show the score's reading: the bar fixer's bar and
// the bars in doubt, score playback and the audition, the listening follower and the score map's
// part lines.
#include <gtest/gtest.h>

#include <algorithm>

#include <imgui.h>

#include "platform/src/shell/harness.hpp"

#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/canvas/paint/draw_page.hpp"
#include "client/tests/canvas_overlays_page_layers_support.hpp"
#include "shared/src/audio_tracker/highlight.hpp"

namespace client::canvas::overlays {
namespace {

namespace crdt = platform::crdt;

std::vector<theme::RectShape> outlines_of(const theme::Shapes& shapes, Color32 color) {
  std::vector<theme::RectShape> out;
  for (const auto& s : shapes)
    if (const auto* r = std::get_if<theme::RectShape>(&s); r && r->stroke.color == color && r->fill.a == 0)
      out.push_back(*r);
  return out;
}

// The bar fixer's bar is outlined in the accent colour and its place reported, on an upright and
// a turned page; bars in doubt on the page are washed and tagged, and the outline then waits for
// the session to show its bar as printed.
TEST(CanvasOverlaysPageLayers, TheBarFixersBarAndTheBarsInDoubt) {
  const crdt::Doc doc;
  const Color32 accent = theme::rgb(0x94, 0x55, 0x17);
  BarFixerPage fixer;
  fixer.bands = {{{0.1f, 0.2f, 0.3f, 0.25f}, false}};
  fixer.accent = accent;
  std::vector<Rect> drawn;
  // The fixer on the first page only; no stored fixes.
  struct Fixer final : BarFixerLayers {
    const BarFixerPage& fixer;
    std::vector<Rect>& drawn;
    Fixer(const BarFixerPage& f, std::vector<Rect>& d) : fixer(f), drawn(d) {}
    std::optional<BarFixerPage> bar_fixer(std::uint16_t page) const override {
      if (page != 0) return std::nullopt;
      return fixer;
    }
    std::optional<FixesPage> fixes(std::uint16_t, const platform::crdt::Doc*) const override {
      return std::nullopt;
    }
    void bar_band_drawn(const Rect& band) const override { drawn.push_back(band); }
    bool take_fix_written() const override { return false; }
  } bar_fixes(fixer, drawn);
  PageLayers layers;
  layers.bar_fixes = &bar_fixes;
  struct Case {
    geometry::Rotation turn;
    Rect band;  // on the 400 × 600 page as shown
  };
  for (const Case& c : {Case{geometry::Rotation{0}, {{40, 120}, {120, 150}}}, Case{geometry::Rotation{1}, {{300, 60}, {320, 180}}}}) {
    SCOPED_TRACE(c.turn.quarter_turns);
    drawn.clear();
    paint::MarkupInput in = page_input(doc, 0, c.turn);
    install_page_layers(in, layers);
    const paint::PagePaint p = paint::paint_page_markups(in);
    const auto outlines = outlines_of(p.shapes, accent);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_NEAR(outlines[0].rect.min.x, c.band.min.x, 1e-3);
    EXPECT_NEAR(outlines[0].rect.min.y, c.band.min.y, 1e-3);
    EXPECT_NEAR(outlines[0].rect.max.x, c.band.max.x, 1e-3);
    EXPECT_NEAR(outlines[0].rect.max.y, c.band.max.y, 1e-3);
    EXPECT_FLOAT_EQ(outlines[0].stroke.width, 1.5f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], outlines[0].rect);
  }

  fixer.doubts = {FixerDoubt{{0.5f, 0.2f, 0.7f, 0.25f}, 7, "does_not_fill", false}};
  drawn.clear();
  paint::MarkupInput in = page_input(doc, 0, geometry::Rotation{0});
  install_page_layers(in, layers);
  const paint::PagePaint doubtful = paint::paint_page_markups(in);
  EXPECT_TRUE(outlines_of(doubtful.shapes, accent).empty()) << "the page holds a bar in doubt";
  EXPECT_EQ(drawn.size(), 1u) << "the session's bar is still placed for the card";
  bool tagged = false;
  for (const auto& s : doubtful.shapes)
    if (const auto* t = std::get_if<theme::TextShape>(&s); t && t->text.starts_with("Bar 7")) tagged = true;
  EXPECT_TRUE(tagged);
  fixer.original = true;
  paint::MarkupInput printed = page_input(doc, 0, geometry::Rotation{0});
  install_page_layers(printed, layers);
  EXPECT_EQ(outlines_of(paint::paint_page_markups(printed).shapes, accent).size(), 1u);
  paint::MarkupInput other = page_input(doc, 1, geometry::Rotation{0});
  install_page_layers(other, layers);
  EXPECT_TRUE(outlines_of(paint::paint_page_markups(other).shapes, accent).empty());
}

// One layer painted on its own, as the page painting hands it its context.
struct OneLayer {
  explicit OneLayer(const paint::PagePlacement& p) : frame(p) {}
  paint::PageFrame frame;
  theme::Shapes shapes;
  paint::HighlighterLists highlighter;
  paint::MarkupSeams seams = paint::MarkupSeams::stand_in();
  paint::LayerContext ctx{frame, {shapes, highlighter}, nullptr, nullptr, geometry::Rotation{0}, seams};
};

std::vector<std::string> texts_of(const theme::Shapes& shapes) {
  std::vector<std::string> out;
  for (const auto& s : shapes)
    if (const auto* t = std::get_if<theme::TextShape>(&s)) out.push_back(t->text);
  return out;
}

std::vector<theme::RectShape> rects_of(const theme::Shapes& shapes) {
  std::vector<theme::RectShape> out;
  for (const auto& s : shapes)
    if (const auto* r = std::get_if<theme::RectShape>(&s)) out.push_back(*r);
  return out;
}

// The bands of the bar before, the session's bar and the bar after, drawn in the bars' order:
// each context bar washed, outlined in the border colour and marked "Read only" above its left
// edge; the session's bar outlined in the accent colour.
TEST(CanvasOverlaysPageLayers, TheBarFixersBandsFollowTheOrderOfTheBars) {
  BarFixerPage fixer;
  fixer.accent = theme::rgb(0x94, 0x55, 0x17);
  fixer.border = theme::rgb(0xD8, 0xC8, 0xB0);
  fixer.context_tint = theme::rgba(0x29, 0x22, 0x1B, 46);
  fixer.bands = {{{0.0f, 0.1f, 0.25f, 0.2f}, true}, {{0.25f, 0.1f, 0.5f, 0.2f}, false}, {{0.5f, 0.1f, 0.75f, 0.2f}, true}};
  OneLayer one(paint::PagePlacement{0, {{0, 0}, {400, 600}}, {{0, 0}, {400, 600}}, 1});
  std::vector<Rect> drawn;
  paint_bar_fixer(one.ctx, fixer, [&](const Rect& r) { drawn.push_back(r); });
  // What each shape is, in the order drawn: a context band (C), its words (T), the session's bar (S).
  std::string order;
  std::vector<float> lefts;
  for (const auto& sh : one.shapes) {
    if (const auto* r = std::get_if<theme::RectShape>(&sh)) {
      order += r->stroke.color == fixer.accent ? 'S' : 'C';
      lefts.push_back(r->rect.min.x);
      EXPECT_FLOAT_EQ(r->rounding, 2);
      if (r->stroke.color == fixer.border) {
        EXPECT_EQ(r->fill, fixer.context_tint);
        EXPECT_FLOAT_EQ(r->stroke.width, 1.0f);
      } else {
        EXPECT_FLOAT_EQ(r->stroke.width, 1.5f);
      }
    } else if (const auto* t = std::get_if<theme::TextShape>(&sh)) {
      order += 'T';
      EXPECT_EQ(t->text, "Read only");
      EXPECT_FLOAT_EQ(t->pos.x, lefts.back() + 2);
      EXPECT_FLOAT_EQ(t->pos.y, 60 - 2);
      EXPECT_EQ(t->anchor, (Vec2{0, 1}));
    }
  }
  EXPECT_EQ(order, "CTSCT");
  EXPECT_EQ(lefts, (std::vector<float>{0, 100, 200}));
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FLOAT_EQ(drawn[0].min.x, 100);
}

// The bar fixer's repair tools on a page: a handle between staves as a line at 60 % and a pill
// 24 points right of its start, accent for Join and the negative colour for Split, white words;
// the signs the reader could not name washed dark red, the one being named outlined at 2; the
// picked font's boxes washed and outlined in the positive colour; all grown by 1.5.
TEST(CanvasOverlaysPageLayers, TheBarFixersHandlesSignsAndFontBoxes) {
  const Color32 accent = theme::rgb(0x94, 0x55, 0x17), red = theme::rgb(200, 40, 40), green = theme::rgb(40, 160, 60);
  BarFixerPage fixer;
  fixer.accent = accent;
  fixer.red = red;
  fixer.green = green;
  fixer.handles = {{0.5f, 0.1f, 0.6f, true}, {0.7f, 0.1f, 0.6f, false}};
  fixer.unknown_signs = {{0.1f, 0.1f, 0.2f, 0.2f}, {0.5f, 0.5f, 0.6f, 0.6f}};
  fixer.sign = fixer.unknown_signs[1];
  fixer.font_boxes = {{0.3f, 0.3f, 0.4f, 0.4f}};
  OneLayer one(paint::PagePlacement{0, {{0, 0}, {400, 600}}, {{0, 0}, {400, 600}}, 1});
  paint_bar_fixer(one.ctx, fixer, nullptr);
  std::vector<theme::LineShape> lines;
  for (const auto& sh : one.shapes)
    if (const auto* l = std::get_if<theme::LineShape>(&sh)) lines.push_back(*l);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].stroke.color, theme::rgba(89, 51, 14, 153));  // each byte at 60 %, half up
  EXPECT_EQ(lines[1].stroke.color, theme::rgba(120, 24, 24, 153));
  EXPECT_FLOAT_EQ(lines[0].stroke.width, 1.0f);
  const auto rects = rects_of(one.shapes);
  const auto pill = std::find_if(rects.begin(), rects.end(), [&](const theme::RectShape& r) { return r.fill == red; });
  ASSERT_NE(pill, rects.end());
  EXPECT_NEAR(pill->rect.min.x, 40 + 24 - 22, 1e-3);
  EXPECT_NEAR(pill->rect.max.y, 420 + 8, 1e-3);
  EXPECT_FLOAT_EQ(pill->rounding, 8);
  for (const auto& sh : one.shapes) {
    if (const auto* t = std::get_if<theme::TextShape>(&sh)) {
      EXPECT_EQ(t->color, theme::kWhite) << t->text;
    }
  }
  EXPECT_EQ(texts_of(one.shapes), (std::vector<std::string>{"Join", "Split"}));
  const auto signs = outlines_of(one.shapes, theme::rgb(0xD6, 0x40, 0x40));
  EXPECT_TRUE(signs.empty()) << "the signs are washed, not only outlined";
  std::vector<theme::RectShape> washed;
  for (const auto& r : rects)
    if (r.fill == theme::rgba(54, 16, 16, 64)) washed.push_back(r);
  ASSERT_EQ(washed.size(), 2u);
  EXPECT_FLOAT_EQ(washed[0].stroke.width, 1.0f);
  EXPECT_FLOAT_EQ(washed[1].stroke.width, 2.0f);
  EXPECT_NEAR(washed[0].rect.min.x, 40 - 1.5f, 1e-3);
  const auto font = std::find_if(rects.begin(), rects.end(), [&](const theme::RectShape& r) { return r.stroke.color == green; });
  ASSERT_NE(font, rects.end());
  EXPECT_EQ(font->fill, theme::rgba(7, 29, 11, 46));  // at 18 %
  EXPECT_FLOAT_EQ(font->stroke.width, 1.5f);
  EXPECT_NEAR(font->rect.min.x, 120 - 1.5f, 1e-3);
}

// The bar fixer's doubts are tagged, and its dial labelled, in the size their texts are laid out
// at: the tag is the text plus (10, 4), the dial's pill the text plus (14, 6).
TEST(CanvasOverlaysPageLayers, TheBarFixersTagsAndDialAreSizedByTheirLaidOutText) {
  BarFixerPage fixer;
  fixer.accent = theme::rgb(0x94, 0x55, 0x17);
  fixer.doubts = {FixerDoubt{{0.5f, 0.2f, 0.7f, 0.25f}, 7, "does_not_fill", false}};
  fixer.dial = ::client::tools::audition::DialRecord{"C4 E4", 0.3f, 0.5f, 0.45f, 0.55f, 0, 0};
  fixer.measure = [](const std::string& text, float size) {
    return ::client::tools::audition::Vec2{text == "C4 E4" ? 31.0f : 57.0f, size + 1};
  };
  OneLayer one(paint::PagePlacement{0, {{0, 0}, {400, 600}}, {{0, 0}, {400, 600}}, 1});
  paint_bar_fixer(one.ctx, fixer, nullptr);
  const auto rects = rects_of(one.shapes);
  const auto tag = std::find_if(rects.begin(), rects.end(),
                                [](const theme::RectShape& r) { return r.fill == theme::rgb(0xFD, 0xE6, 0xE4); });
  ASSERT_NE(tag, rects.end());
  EXPECT_NEAR(tag->rect.max.x - tag->rect.min.x, 57 + 10, 1e-3);
  EXPECT_NEAR(tag->rect.max.y - tag->rect.min.y, 11 + 4, 1e-3);
  const auto pill = std::find_if(rects.begin(), rects.end(), [&](const theme::RectShape& r) {
    return r.fill == fixer.accent && r.rect.max.x - r.rect.min.x > 10;
  });
  ASSERT_NE(pill, rects.end());
  EXPECT_NEAR(pill->rect.max.x - pill->rect.min.x, 31 + 14, 1e-3);
  EXPECT_NEAR(pill->rect.max.y - pill->rect.min.y, 14 + 6, 1e-3);
}

// Score playback and the audition over a page: each of layers 42 to 45 paints only its own
// record, the doubtful bars only of this page, and the playhead's rectangle is noted.
TEST(CanvasOverlaysPageLayers, PlaybackAndAuditionLayersPaintTheirRecords) {
  namespace au = ::client::tools::audition;
  crdt::Doc doc;
  const au::DialRecord dial{"C4 E4", 0.5f, 0.4f, 0.35f, 0.45f, 0, 0};
  const au::NotePreview preview{"G4", 10.0, 1.0, 0.25f, 0.5f};
  const au::Playhead head{{"A4"}, 0.75f, 0.6f, 0.55f, 0.65f, 0, 0};
  const std::vector<au::DoubtfulBar> doubtful = {{0, {0.1f, 0.1f, 0.3f, 0.2f}}, {1, {0.1f, 0.5f, 0.3f, 0.6f}}};
  struct Case {
    const char* what;
    int layer;
    std::function<void(PlaybackPage&)> fill;
    std::vector<std::string> texts;  // the names it labels
  };
  const Case cases[] = {
      {"room dial", kAuditionDialLayer, [&](PlaybackPage& p) { p.remote_dial = dial; }, {"C4 E4"}},
      {"note preview", kNotePreviewLayer, [&](PlaybackPage& p) { p.note_preview = preview; }, {"G4"}},
      {"doubtful bars of this page", kDoubtfulBarsLayer, [&](PlaybackPage& p) { p.doubtful = doubtful; }, {}},
      {"playhead", kPlayheadLayer, [&](PlaybackPage& p) { p.playhead = head; }, {"A4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaybackPage pb;
    pb.now_s = 10.5;
    pb.accent = theme::rgb(200, 120, 40);
    c.fill(pb);
    PageLayers layers;
    layers.playback = [&](std::uint16_t page) { return page == 0 ? std::optional<PlaybackPage>(pb) : std::nullopt; };
    paint::MarkupInput in = page_input(doc, 0, geometry::Rotation{0});
    install_page_layers(in, layers);
    const auto painted = paint::paint_page_markups(in);
    EXPECT_FALSE(rects_of(painted.shapes).empty());
    EXPECT_EQ(texts_of(painted.shapes), c.texts);
    for (int other : {kAuditionDialLayer, kNotePreviewLayer, kDoubtfulBarsLayer, kPlayheadLayer}) {
      OneLayer one(in.placement);
      paint_playback(one.ctx, other, pb, {});
      EXPECT_EQ(one.shapes.empty(), other != c.layer) << other;
    }
    // Nothing of it on another page.
    paint::MarkupInput other = page_input(doc, 1, geometry::Rotation{0});
    install_page_layers(other, layers);
    EXPECT_TRUE(paint::paint_page_markups(other).shapes.empty());
  }
  // The room dial's wash pulses with |sin 4t|: brightest at a quarter turn of the pulse.
  const auto wash_alpha = [&](double t) {
    PlaybackPage pb;
    pb.remote_dial = dial;
    pb.accent = theme::rgb(200, 120, 40);
    pb.now_s = t;
    paint::MarkupInput in = page_input(doc, 0, geometry::Rotation{0});
    OneLayer one(in.placement);
    paint_playback(one.ctx, kAuditionDialLayer, pb, {});
    return rects_of(one.shapes).at(0).fill.a;
  };
  EXPECT_GT(wash_alpha(3.14159265 / 8), wash_alpha(0));
}

// A mark reaching past the page's edge shows only on the page: the dial's label hangs above a
// staff at the page's top, and the page is drawn cut at its rectangle (as far as the board shows
// it), the label's part on the page kept.
TEST(CanvasOverlaysPageLayers, AnAuditionMarkPastThePagesEdgeIsCutAtTheEdge) {
  namespace au = ::client::tools::audition;
  crdt::Doc doc;
  PlaybackPage pb;
  // (its staff 20 points below the page's top: the label's pill spans the edge)
  pb.remote_dial = au::DialRecord{"C4 E4", 0.5f, 0.05f, 20.0f / 600, 0.08f, 0, 0};
  pb.accent = theme::rgb(200, 120, 40);
  PageLayers layers;
  layers.playback = [&](std::uint16_t) { return std::optional<PlaybackPage>(pb); };
  paint::MarkupInput in = page_input(doc, 0, geometry::Rotation{0});
  in.placement.page_rect = {{20, 30}, {420, 630}};
  in.placement.visible = {{0, 0}, {800, 500}};
  install_page_layers(in, layers);
  const paint::PagePaint painted = paint::paint_page_markups(in);
  ASSERT_EQ(texts_of(painted.shapes), std::vector<std::string>{"C4 E4"}) << "the label, partly on the page, is kept";
  ASSERT_EQ(painted.clipped.size(), 1u);
  EXPECT_EQ(painted.clipped[0].begin, 0u);
  EXPECT_EQ(painted.clipped[0].end, painted.shapes.size());
  EXPECT_EQ(painted.clipped[0].clip, (Rect{{20, 30}, {420, 500}})) << "the page, as far as it is shown";
  // Drawn: every command of the dial lies within that rectangle.
  platform::shell::Harness h;
  const auto [frame, clips] = h.run_ui([&](platform::shell::Frame&) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const int before = dl->CmdBuffer.Size;
    paint::draw_page_paint(dl, painted);
    std::vector<ImVec4> seen;
    for (int i = std::max(before - 1, 0); i < dl->CmdBuffer.Size; ++i)
      if (dl->CmdBuffer[i].ElemCount > 0) seen.push_back(dl->CmdBuffer[i].ClipRect);
    return seen;
  });
  ASSERT_FALSE(clips.empty());
  for (const ImVec4& c : clips) {
    EXPECT_GE(c.x, 20);
    EXPECT_GE(c.y, 30);
    EXPECT_LE(c.z, 420);
    EXPECT_LE(c.w, 500);
  }
}

// The passage audition: the passage being dragged out as a dashed box; a selected passage
// labelled "Reading the score…" until its reading is ready, then by the reading; no label while
// an edge is being dragged.
TEST(CanvasOverlaysPageLayers, ThePassageAuditionLayer) {
  crdt::Doc doc;
  const auto paint_with = [&](const PassagePage& pp) {
    // The audition's hook paints the layer, as the board installs it.
    paint::MarkupInput in = page_input(doc, 0, geometry::Rotation{0});
    install_page_layers(in, PageLayers{});
    in.hooks[kPassageLayer] = [&](paint::LayerContext& ctx) { (void)paint_audition(ctx, pp, {}); };
    return paint::paint_page_markups(in).shapes;
  };
  PassagePage drag;
  drag.drag = std::array<float, 4>{0.5f, 0.5f, 0.25f, 0.25f};
  const theme::Shapes dashes = paint_with(drag);
  EXPECT_GT(dashes.size(), 8u) << "a dashed box";
  EXPECT_TRUE(texts_of(dashes).empty());

  PassagePage selected;
  selected.selection = PassageSelection{};
  selected.selection->rect = {0.2f, 0.3f, 0.8f, 0.5f};
  EXPECT_EQ(texts_of(paint_with(selected)), std::vector<std::string>{"Reading the score\u2026"});
  selected.selection->label = std::string("Bars 3\u20136");
  selected.selection->display_mode = 1;
  EXPECT_EQ(texts_of(paint_with(selected)), std::vector<std::string>{"Bars 3\u20136"});
  selected.selection->adjusting = true;
  EXPECT_TRUE(paint_with(selected).empty()) << "nothing of the selection while an edge is dragged";

  // The layer paints within the page as far as the board shows it: a page scrolled out of the
  // board paints none of it, and one shown in part keeps what lies on its shown part.
  selected.selection->adjusting = false;
  const auto paint_shown = [&](const PassagePage& pp, Rect shown) {
    paint::MarkupInput in = page_input(doc, 0, geometry::Rotation{0});
    in.placement.visible = shown;
    install_page_layers(in, PageLayers{});
    in.hooks[kPassageLayer] = [&](paint::LayerContext& ctx) { (void)paint_audition(ctx, pp, {}); };
    return paint::paint_page_markups(in).shapes;
  };
  EXPECT_TRUE(paint_shown(drag, {{0, 700}, {400, 900}}).empty()) << "the page below the board's view";
  EXPECT_EQ(texts_of(paint_shown(selected, {{0, 0}, {400, 300}})), std::vector<std::string>{"Bars 3\u20136"});
  // The passage's foot half shown: its label above the passage lies off the shown part.
  EXPECT_TRUE(texts_of(paint_shown(selected, {{0, 250}, {400, 600}})).empty());
  EXPECT_FALSE(rects_of(paint_shown(selected, {{0, 250}, {400, 600}})).empty()) << "the passage's box is still drawn";
}

// An unverified bar of the passage names itself in a tooltip while the pointer is over its box;
// a fixed one, or the pointer elsewhere, gives none.
TEST(CanvasOverlaysPageLayers, ThePassagesUnverifiedBarUnderThePointerGivesItsTooltip) {
  crdt::Doc doc;
  PassagePage pp;
  pp.selection = PassageSelection{};
  pp.selection->rect = {0.1f, 0.1f, 0.9f, 0.6f};
  pp.selection->label = std::string("Bars 1\u20134");
  pp.selection->display_mode = 1;
  pp.selection->show_unverified = true;
  ::client::tools::audition::UnreadableBar bar;
  bar.reason = "does_not_fill";
  bar.bar = 12;
  bar.x0 = 0.25f, bar.x1 = 0.5f, bar.staff_top = 0.2f, bar.staff_bottom = 0.3f;
  pp.selection->unreadable = {bar};
  const auto tip_at = [&](Vec2 pointer, bool fixed, float top = 0.2f, float bottom = 0.3f) {
    pp.pointer = pointer;
    pp.selection->unreadable[0].fixed = fixed;
    pp.selection->unreadable[0].staff_top = top;
    pp.selection->unreadable[0].staff_bottom = bottom;
    std::optional<::client::tools::audition::Tooltip> tip;
    pp.unverified_tip = &tip;
    paint::MarkupInput in = page_input(doc, 0, geometry::Rotation{0});
    in.hooks[46] = [&](paint::LayerContext& ctx) {
      const ::client::tools::audition::Measure measure = [](const std::string& text, float size) {
        return ::client::tools::audition::Vec2{0.55f * size * static_cast<float>(text.size()), size};
      };
      (void)paint_audition(ctx, pp, measure);
    };
    (void)paint::paint_page_markups(in);
    return tip;
  };
  // The page is 400 by 600 points: the bar's box runs from (100, 120) to (200, 180).
  const auto over = tip_at({150, 150}, false);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->id, "audition_unverified12");
  EXPECT_EQ(over->title, "Bar 12 \u00b7 unverified");
  EXPECT_NE(over->body.find("so it rests for the bar's length"), std::string::npos) << over->body;
  EXPECT_FALSE(tip_at({350, 500}, false)) << "the pointer away from the bar";
  EXPECT_FALSE(tip_at({150, 150}, true)) << "a fixed bar";
  // A bar at the page's foot: its box overhangs the edge by 6 points and its tag hangs below it.
  // Only the part of the mark on the page answers the pointer.
  struct Case {
    Vec2 pointer;
    bool tip;
    const char* where;
  };
  for (const Case& c : {Case{{150, 590}, true, "in the box, on the page"},
                        Case{{150, 603}, false, "in the box's overhang below the page"},
                        Case{{110, 612}, false, "on the tag below the page"}})
    EXPECT_EQ(tip_at(c.pointer, false, 0.9f, 1.0f).has_value(), c.tip) << c.where;
  // The same at the page's head: the overhang above the top edge is off the page.
  EXPECT_TRUE(tip_at({150, 10}, false, 0.0f, 0.1f));
  EXPECT_FALSE(tip_at({150, -3}, false, 0.0f, 0.1f)) << "in the box's overhang above the page";
}

// Following the player by listening: the followed bar washed and outlined, grown 2 sideways and
// 8 up and down; system following washes the system, with the bar left of it.
TEST(CanvasOverlaysPageLayers, TheListeningFollowerLayer) {
  crdt::Doc doc;
  const Color32 green = theme::rgb(40, 160, 80);
  const auto paint_with = [&](const ListenerPage& lp) {
    PageLayers layers;
    layers.listener = [&](std::uint16_t) { return std::optional<ListenerPage>(lp); };
    paint::MarkupInput in = page_input(doc, 0, geometry::Rotation{0});
    install_page_layers(in, layers);
    return rects_of(paint::paint_page_markups(in).shapes);
  };
  ListenerPage bar;
  bar.bar_following = true;
  bar.positive = green;
  bar.followed = ListenerFollowed{{0.25f, 0.5f, 0.5f, 0.6f}, false, 0.9f};
  const auto followed = paint_with(bar);
  ASSERT_EQ(followed.size(), 1u);
  EXPECT_EQ(followed[0].rect, (Rect{{98, 292}, {202, 368}}));
  EXPECT_EQ(followed[0].fill, theme::rgba(6, 26, 13, 41));  // (40, 160, 80) at 16 %, each byte half up
  EXPECT_EQ(followed[0].stroke.color, green);

  ListenerPage system;
  system.positive = green;
  system.system = std::array<float, 4>{0.1f, 0.2f, 0.9f, 0.4f};
  const auto washed = paint_with(system);
  ASSERT_EQ(washed.size(), 2u);
  EXPECT_EQ(washed[0].rect, (Rect{{34, 112}, {366, 248}}));
  EXPECT_EQ(washed[0].fill, theme::rgba(5, 19, 10, 31));  // at 12 %
  EXPECT_EQ(washed[1].rect, (Rect{{29, 112}, {32, 248}}));
  EXPECT_EQ(washed[1].fill, green);
  system.bar_following = true;
  EXPECT_TRUE(paint_with(system).empty()) << "bar following shows no system";
}

// The followed bar's painters: the lit piece's edges take the band light of their offsets
// (reaching 1.5 beats behind and 0.5 ahead), the dial its darker line and full disc.
TEST(CanvasOverlaysPageLayers, ListenerBandPieceAndDial) {
  namespace highlight = shared::audio_tracker::highlight;
  struct Light {
    float x, light;
  };
  for (const Light& c :
       {Light{-1.5f, 0}, Light{-0.75f, 0.5f}, Light{0, 1}, Light{0.25f, 0.5f}, Light{0.5f, 0}, Light{3, 0}})
    EXPECT_FLOAT_EQ(highlight::band_light(c.x), c.light) << c.x;
  const Rect band{{100, 0}, {300, 20}};
  const Color32 green = theme::rgb(0x38, 0x75, 0x22);
  const theme::Shapes piece = acoustic_turn::paint_band_piece(band, {{}, 0.25f, 0.5f, 0, -0.75f}, green);
  ASSERT_EQ(piece.size(), 1u);
  const auto& quad = std::get<theme::MeshShape>(piece[0]);
  ASSERT_EQ(quad.vertices.size(), 4u);
  EXPECT_FLOAT_EQ(quad.vertices[0].pos.x, 150);
  EXPECT_FLOAT_EQ(quad.vertices[1].pos.x, 200);
  EXPECT_FLOAT_EQ(quad.vertices[2].pos.y, 20);
  // 0.24 of the colour at full light, 0.12 at half light, every channel alike.
  EXPECT_EQ(quad.vertices[0].color, (Color32{13, 28, 8, 61}));
  EXPECT_EQ(quad.vertices[1].color, (Color32{7, 14, 4, 31}));
  EXPECT_TRUE(acoustic_turn::paint_band_piece(band, {{}, 0.5f, 0.501f, 0, 0}, green).empty()) << "under half a point";
  const auto whole = std::get<theme::MeshShape>(acoustic_turn::paint_band_piece(band, {{}, -1, 2, 0, 0}, green)[0]);
  EXPECT_FLOAT_EQ(whole.vertices[0].pos.x, 100) << "the fractions are held to the band";
  EXPECT_FLOAT_EQ(whole.vertices[1].pos.x, 300);

  const theme::Shapes dial = acoustic_turn::paint_dial(band, green, 0.5f);
  ASSERT_EQ(dial.size(), 2u);
  const auto& line = std::get<theme::LineShape>(dial[0]);
  EXPECT_FLOAT_EQ(line.a.x, 200);
  EXPECT_FLOAT_EQ(line.b.y, 20);
  EXPECT_FLOAT_EQ(line.stroke.width, 3);
  EXPECT_EQ(line.stroke.color, (Color32{25, 53, 15, 115}));
  EXPECT_FLOAT_EQ(std::get<theme::CircleShape>(dial[1]).radius, 4.5f);
  EXPECT_FLOAT_EQ(std::get<theme::LineShape>(acoustic_turn::paint_dial(band, green, 7)[0]).a.x, 298) << "2 points inside";
}

// The lit pieces of the bars and the flagged bar's dial, through the page's layers: each piece
// over its bar grown 8 up and down, the dial at the bar's confidence.
TEST(CanvasOverlaysPageLayers, TheListenerLightsItsPiecesAndDial) {
  crdt::Doc doc;
  const Color32 green = theme::rgb(40, 160, 80);
  ListenerPage lp;
  lp.bar_following = true;
  lp.positive = green;
  lp.lit = {{{0.25f, 0.5f, 0.5f, 0.6f}, 0.5f, 1.0f, -0.5f, 0.0f}};
  lp.followed = ListenerFollowed{{0.25f, 0.5f, 0.5f, 0.6f}, true, 0.5f};
  PageLayers layers;
  layers.listener = [&](std::uint16_t) { return std::optional<ListenerPage>(lp); };
  paint::MarkupInput in = page_input(doc, 0, geometry::Rotation{0});
  install_page_layers(in, layers);
  const theme::Shapes shapes = paint::paint_page_markups(in).shapes;
  const theme::MeshShape* quad = nullptr;
  const theme::LineShape* line = nullptr;
  for (const auto& s : shapes) {
    if (const auto* m = std::get_if<theme::MeshShape>(&s)) quad = m;
    if (const auto* l = std::get_if<theme::LineShape>(&s)) line = l;
  }
  ASSERT_TRUE(quad);
  // The bar's box on screen is 100..200 wide and 300..360 high; the piece is its right half.
  EXPECT_FLOAT_EQ(quad->vertices[0].pos.x, 150);
  EXPECT_FLOAT_EQ(quad->vertices[1].pos.x, 200);
  EXPECT_FLOAT_EQ(quad->vertices[0].pos.y, 292);
  EXPECT_FLOAT_EQ(quad->vertices[2].pos.y, 368);
  EXPECT_LT(quad->vertices[0].color.a, quad->vertices[1].color.a) << "dimmer behind the followed beat";
  ASSERT_TRUE(line);
  EXPECT_FLOAT_EQ(line->a.x, 150) << "half way at a confidence of 0.5";
}

// The part lines of a score map's page: a system of bands A, A, B has lines at A's top, at the
// second A's bottom and at B's bottom, across the system's bounds; pages without systems and pages
// the map does not hold have none.
TEST(CanvasOverlaysPageLayers, ScoreMapPartLines) {
  const std::string map = R"({"version":1,"page_count":2,"instruments":[],"pages":[
    {"index":1,"systems":[{"bounds":{"left":0.1,"top":0.2,"right":0.9,"bottom":0.5},"markings":[],
      "needs_review":false,"bands":[{"instrument_id":1,"top":0.2,"bottom":0.3},
      {"instrument_id":1,"top":0.3,"bottom":0.4},{"instrument_id":2,"top":0.4,"bottom":0.5}]},
      {"bounds":{"left":0.1,"top":0.6,"right":0.8,"bottom":0.7},"bands":[]}]},
    {"index":0,"systems":[]}]})";
  const auto parsed = shared::score_map::read_map(map);
  ASSERT_TRUE(parsed);
  const auto lines = score_map_part_lines(*parsed, 1);
  ASSERT_EQ(lines.size(), 3u);
  const float ys[] = {0.2f, 0.4f, 0.5f};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(lines[i].y, ys[i]) << i;
    EXPECT_FLOAT_EQ(lines[i].x1, 0.1f);
    EXPECT_FLOAT_EQ(lines[i].x2, 0.9f);
  }
  EXPECT_TRUE(score_map_part_lines(*parsed, 0).empty()) << "a page without systems";
  EXPECT_TRUE(score_map_part_lines(*parsed, 5).empty()) << "a page the map lacks";
}

}  // namespace
}  // namespace client::canvas::overlays
