#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/src/highlighter_layer/highlighter_layer.hpp"
#include "client/src/highlighter_layer/multiply_gl.hpp"
#include "shared/src/markup_metrics/markup_metrics.hpp"
#include "client/src/canvas/paint/ink_layers.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/canvas/paint/small_painters.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/tools/voice.hpp"
#include "platform/src/crdt/doc.hpp"
#include "client/tests/canvas_paint_support.hpp"

namespace client::canvas::paint {
namespace {

namespace crdt = platform::crdt;
using theme::Shape;

// A page of 600 × 800 page points shown at scale 0.5, its corner at (100, 50).
PagePlacement placement(std::uint16_t page = 0) {
  return PagePlacement{page, {{100, 50}, {400, 450}}, {{0, 0}, {1000, 1000}}, 0.5f};
}

template <class T>
std::vector<T> all_of(const theme::Shapes& shapes) {
  std::vector<T> out;
  for (const auto& s : shapes)
    if (const auto* t = std::get_if<T>(&s)) out.push_back(*t);
  return out;
}

float length(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

using paint_testing::put;

model::StrokeData stroke(std::string id, float thickness, std::uint16_t page = 0) {
  model::StrokeData s;
  s.id = std::move(id);
  s.author = "ana";
  s.page_index = page;
  s.points = {{0.1f, 0.1f}, {0.2f, 0.1f}, {0.3f, 0.15f}};
  s.thickness = thickness;
  return s;
}

model::TextData text(std::string id, std::string body, model::Point pos = {0.5f, 0.5f}) {
  model::TextData t;
  t.id = std::move(id);
  t.author = "ana";
  t.pos = pos;
  t.text = std::move(body);
  t.size = 20;
  return t;
}

// The numbers that hooks painted, in paint order, as the text of the marker shapes they added.
std::vector<int> hook_marks(const theme::Shapes& shapes) {
  std::vector<int> out;
  for (const auto& t : all_of<theme::TextShape>(shapes))
    if (t.text.starts_with("#")) out.push_back(std::stoi(t.text.substr(1)));
  return out;
}

TEST(CanvasPageMarkups, LayersComeInTheirFixedOrder) {
  crdt::Doc doc;
  put(doc, "strokes_map", stroke("thin", 2));
  put(doc, "strokes_map", stroke("wide", 8));
  put(doc, "texts_map", text("t1", "Allegro"));
  MarkupInput in;
  in.placement = placement();
  in.doc = &doc;
  std::vector<int> hooked;
  for (int layer = 1; layer <= kLayerCount; ++layer) {
    in.hooks[std::size_t(layer)] = [layer, &hooked](LayerContext& ctx) {
      hooked.push_back(layer);
      ctx.out.shapes.push_back(theme::TextShape{{0, 0}, {0, 0}, "#" + std::to_string(layer)});
      // The read transaction is open exactly from the first map layer to the last drag layer.
      EXPECT_EQ(ctx.txn != nullptr, layer >= 6 && layer <= 39) << layer;
    };
  }
  const PagePaint p = paint_page_markups(in);
  std::vector<int> want;
  for (int layer = 1; layer <= kLayerCount; ++layer) {
    const bool own = (layer >= 5 && layer <= 10) || (layer >= 31 && layer <= 35);
    if (!own) want.push_back(layer);
  }
  EXPECT_EQ(hooked, want);
  EXPECT_EQ(hook_marks(p.shapes), want);

  // The slot lies after the four reading layers; the thin ink and the text follow, then layer 11.
  EXPECT_EQ(p.highlighter_at, 4u);
  std::size_t text_at = 0, layer11_at = 0, first_ink = 0;
  for (std::size_t i = 0; i < p.shapes.size(); ++i) {
    if (const auto* t = std::get_if<theme::TextShape>(&p.shapes[i])) {
      if (t->text == "Allegro") text_at = i;
      if (t->text == "#11") layer11_at = i;
    }
    if (!first_ink && std::holds_alternative<theme::PathShape>(p.shapes[i])) first_ink = i;
  }
  EXPECT_GE(first_ink, p.highlighter_at);
  EXPECT_LT(first_ink, text_at);
  EXPECT_LT(text_at, layer11_at);
  // The wide stroke is highlighter ink, painted in the slot under the text (plain: one path).
  const auto* plain = std::get_if<theme::Shapes>(&p.highlighter);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->size(), 1u);
  EXPECT_EQ(std::get<theme::PathShape>(plain->front()).stroke.width, 8 * 0.5f);
}

// The multiply pass keeps a painting's buffers under its key and prepares every callback of the
// frame before it draws any: a whole page's key is its index, and in the part view, where one
// page is painted once for each of its bands, each band's key is its own, so that no band draws
// with another band's mesh (with one key for the page, the last band's ink showed in every band).
TEST(CanvasPageMarkups, EachBandOfAPageKeepsItsHighlighterInkUnderAKeyOfItsOwn) {
  crdt::Doc doc;
  for (std::uint16_t page : {2, 3}) put(doc, "strokes_map", stroke("wide-" + std::to_string(page), 8, page));
  const auto key_of = [&](PagePlacement at) {
    MarkupInput in;
    in.placement = std::move(at);
    in.doc = &doc;
    in.plain_highlighter = false;
    const PagePaint p = paint_page_markups(in);
    const auto* cb = std::get_if<highlighter_layer::CallbackShape>(&p.highlighter);
    EXPECT_NE(cb, nullptr);
    return cb ? cb->callback.page_key : 0u;
  };
  EXPECT_EQ(key_of(placement(2)), 2u) << "a whole page: its index";
  EXPECT_EQ(key_of(placement(3)), 3u);
  std::set<std::uint32_t> keys;
  for (std::uint16_t page : {2, 3}) {
    for (std::size_t band = 0; band < 3; ++band) {
      PagePlacement at = placement(page);
      at.bands.assign(3, PagePlacement::Band{at.page_rect, at.visible});
      at.band = band;
      keys.insert(key_of(at));
    }
  }
  EXPECT_EQ(keys.size(), 6u) << "every band of every page a key of its own";
  EXPECT_FALSE(keys.count(2) || keys.count(3)) << "and none a whole page's";
}

TEST(CanvasPageMarkups, SkipsOtherPagesHiddenMarksAndUnreadableBuffers) {
  crdt::Doc doc;
  put(doc, "texts_map", text("shown", "a"));
  put(doc, "texts_map", text("private", "b"));
  model::TextData other = text("other-page", "c");
  other.page_index = 1;
  put(doc, "texts_map", other);
  {
    auto m = doc.get_or_insert_map("texts_map");
    auto txn = doc.transact_mut();
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    m.insert(*txn, "junk", crdt::Value::bytes(junk));
    m.insert(*txn, "not-bytes", crdt::Value::big_int(7));
  }
  MarkupInput in;
  in.placement = placement();
  in.doc = &doc;
  in.seams.shows_markup = [](std::string_view id, std::string_view) { return id != "private"; };
  const PagePaint p = paint_page_markups(in);
  const auto texts = all_of<theme::TextShape>(p.shapes);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "a");
  EXPECT_EQ(p.unreadable, 1u);

  // No document at all: the hooks still run and the slot is empty.
  MarkupInput none;
  none.placement = placement();
  bool tapes = false;
  none.hooks[40] = [&](LayerContext&) { tapes = true; };
  const PagePaint q = paint_page_markups(none);
  EXPECT_TRUE(tapes);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(q.highlighter));
}

TEST(CanvasPageMarkups, TurnedViewMovesTextsAndBarresWithThePage) {
  crdt::Doc doc;
  put(doc, "texts_map", text("t", "p", {0.1f, 0.2f}));
  model::BarreData b;
  b.id = "b";
  b.start = {0.1f, 0.2f};
  b.end = {0.5f, 0.2f};
  put(doc, "barres_map", b);
  for (std::uint8_t q = 0; q < 4; ++q) {
    MarkupInput in;
    in.placement = placement();
    in.doc = &doc;
    in.turn = geometry::Rotation{q};
    const PagePaint p = paint_page_markups(in);
    const PageFrame f(in.placement);
    const geometry::NormPoint v = geometry::Rotation{q}.to_view_point(0.1f, 0.2f);
    const auto texts = all_of<theme::TextShape>(p.shapes);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].pos, f.norm({v.x, v.y})) << int(q);
    const auto dashes = all_of<theme::LineShape>(p.shapes);
    ASSERT_FALSE(dashes.empty());
    EXPECT_EQ(dashes.front().a, f.norm({v.x, v.y})) << int(q);
  }
}

TEST(CanvasPageMarkups, AStrokeBeingDrawnIsPaintedOnce) {
  crdt::Doc doc;
  put(doc, "strokes_map", stroke("live", 2));
  MarkupInput in;
  in.placement = placement();
  in.doc = &doc;
  const auto stored_only = all_of<theme::PathShape>(paint_page_markups(in).shapes).size();
  in.drawing.stroke = StrokeInProgress{"live", 0, {{0.1f, 0.1f}, {0.9f, 0.9f}}, {0, 0, 0, 255}, 2};
  const auto shapes = paint_page_markups(in).shapes;
  const auto paths = all_of<theme::PathShape>(shapes);
  EXPECT_EQ(paths.size(), stored_only);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].points.back(), PageFrame(in.placement).norm({0.9f, 0.9f}));
  // The text being edited in place is left to the editor.
  put(doc, "texts_map", text("editing", "x"));
  in.drawing.editing_text_id = "editing";
  EXPECT_TRUE(all_of<theme::TextShape>(paint_page_markups(in).shapes).empty());
}

TEST(CanvasInkLayers, HighlighterThresholdIsSixPagePoints) {
  const PageFrame f(placement());
  struct Case {
    float thickness;
    bool highlighter;
  };
  for (const Case c : {Case{6.0f, true}, Case{5.99f, false}, Case{12, true}, Case{1, false}}) {
    theme::Shapes shapes;
    HighlighterLists lists;
    paint_stroke(f, stroke("s", c.thickness), {shapes, lists});
    EXPECT_EQ(lists.strokes.size(), c.highlighter ? 1u : 0u) << c.thickness;
    EXPECT_EQ(shapes.empty(), c.highlighter) << c.thickness;
    if (c.highlighter) {
      EXPECT_EQ(lists.strokes[0].width, c.thickness * 0.5f);
      EXPECT_EQ(lists.strokes[0].color, (RecordColor{0, 0, 0, 255}));
    }
  }
}

TEST(CanvasInkLayers, BarreDashesAreFiveOnThreeOff) {
  struct Case {
    float length;  // in units of the scale
    std::vector<float> dash_lengths;
  };
  const Case cases[] = {{7, {5}}, {12, {5, 4}}, {16, {5, 5}}, {17, {5, 5, 1}}, {0, {}}};
  for (float scale : {1.0f, 2.5f}) {
    for (const auto& c : cases) {
      theme::Shapes out;
      barre_dashes(out, {10, 10}, {10 + c.length * scale, 10}, scale, {2, theme::kBlack});
      const auto dashes = all_of<theme::LineShape>(out);
      ASSERT_EQ(dashes.size(), c.dash_lengths.size()) << c.length << " at " << scale;
      for (std::size_t i = 0; i < dashes.size(); ++i) {
        EXPECT_NEAR(dashes[i].a.x, 10 + 8 * scale * float(i), 1e-4) << c.length;
        EXPECT_NEAR(length(dashes[i].a, dashes[i].b), c.dash_lengths[i] * scale, 1e-4) << c.length;
      }
    }
  }
  // A barre a whole number of steps long ends with its last full step's dash, at scales whose step
  // a running sum would fall short of.
  const std::pair<float, int> whole_steps[] = {{0.53f, 10}, {0.53f, 13}, {1.3f, 7}, {3.7f, 25}};
  for (const auto& [scale, steps] : whole_steps) {
    const float step = 8 * scale;
    theme::Shapes out;
    barre_dashes(out, {0, 0}, {float(steps) * step, 0}, scale, {2, theme::kBlack});
    const auto dashes = all_of<theme::LineShape>(out);
    ASSERT_EQ(dashes.size(), std::size_t(steps)) << steps << " steps at " << scale;
    EXPECT_NEAR(length(dashes.back().a, dashes.back().b), 5 * scale, 1e-3) << steps << " steps at " << scale;
  }
  // A barre of zero length still shows its label and handles.
  model::BarreData b;
  b.start = b.end = {0.5f, 0.5f};
  b.label = "V";
  theme::Shapes shapes;
  HighlighterLists lists;
  paint_barre(PageFrame(placement()), b, true, {shapes, lists});
  EXPECT_TRUE(all_of<theme::LineShape>(shapes).empty());
  EXPECT_EQ(all_of<theme::CircleShape>(shapes).size(), 2u);
  const auto label = all_of<theme::TextShape>(shapes);
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0].anchor, (Vec2{1, 0.5f}));
  EXPECT_EQ(label[0].pos, (Vec2{250 - 5 * 0.5f, 250}));
  EXPECT_EQ(label[0].size, 16 * 0.5f);
}

TEST(CanvasInkLayers, LigadoCurveApexAndArticulation) {
  const PageFrame f(placement());
  model::LigadoData l;
  l.start = {0.2f, 0.5f};
  l.end = {0.6f, 0.5f};
  l.articulation = "H";
  for (float bow : {-0.05f, 0.05f}) {
    l.bow = bow;
    theme::Shapes shapes;
    HighlighterLists lists;
    paint_ligado(f, l, true, {shapes, lists});
    const auto curve = all_of<theme::PathShape>(shapes);
    ASSERT_EQ(curve.size(), 1u);
    const Vec2 apex = {(f.norm(l.start).x + f.norm(l.end).x) / 2, 250 + bow * 400};
    EXPECT_LT(length(curve[0].points[page_paint::kCurveSegments / 2], apex), 1e-3) << bow;
    const auto label = all_of<theme::TextShape>(shapes);
    ASSERT_EQ(label.size(), 1u);
    if (bow < 0) {
      EXPECT_EQ(label[0].anchor, (Vec2{0.5f, 1}));
      EXPECT_NEAR(label[0].pos.y, apex.y - 2, 1e-4);
    } else {
      EXPECT_EQ(label[0].anchor, (Vec2{0.5f, 0}));
      EXPECT_NEAR(label[0].pos.y, apex.y + 2, 1e-4);
    }
    const auto rings = all_of<theme::CircleShape>(shapes);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_LT(length(rings[2].center, apex), 1e-3);
  }
}

TEST(CanvasInkLayers, DraggedLigadoBowIsClamped) {
  struct Case {
    Vec2 s, e;
    float bow;
  };
  // Scale 0.5: screen lengths are half the page lengths.
  const Case cases[] = {
      {{0, 0}, {10, 0}, -8},          // 20 page points: the minimum; level counts as not lower
      {{0, 0}, {10, 1}, 8},           // ends lower on screen: bends down
      {{0, 0}, {200, 10}, 60},        // 400 page points: the maximum
      {{0, 50}, {50, 0}, -31.1127f},  // ~141 page points, ending higher: bends up
  };
  for (const auto& c : cases) EXPECT_NEAR(dragged_ligado_bow(c.s, c.e, 0.5f), c.bow, 1e-3) << c.e.x;
}

TEST(CanvasInkLayers, RightToLeftTextsEndAtTheirBoxRightEdge) {
  const PageFrame f(placement());
  const TextBox box = [](std::string_view, float) { return Vec2{40, 10}; };
  struct Case {
    std::string text;
    bool rtl;
  };
  const Case cases[] = {{"שלום", true}, {"سلام", true}, {"Allegro ع", true}, {"Allegro", false}, {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(is_right_to_left(c.text), c.rtl) << c.text;
    theme::Shapes shapes;
    HighlighterLists lists;
    paint_text(f, text("t", c.text), false, box, {shapes, lists});
    const auto t = all_of<theme::TextShape>(shapes);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, c.text);
    EXPECT_EQ(t[0].anchor, c.rtl ? (Vec2{1, 0}) : (Vec2{0, 0})) << c.text;
    EXPECT_EQ(t[0].pos, c.rtl ? (Vec2{250 + 20, 250}) : (Vec2{250, 250})) << c.text;
    EXPECT_EQ(t[0].size, 10);
  }
  // Every row of a right-to-left text ends at the box's right edge, one line's height below the
  // last; an empty row paints nothing but keeps its place.
  {
    theme::Shapes shapes;
    HighlighterLists lists;
    paint_text(f, text("t", "שלום עולם\n\nab"), false, box, {shapes, lists});
    const auto rows = all_of<theme::TextShape>(shapes);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "שלום עולם");
    EXPECT_EQ(rows[1].text, "ab");
    EXPECT_EQ(rows[0].pos, (Vec2{250 + 20, 250}));
    EXPECT_EQ(rows[1].pos, (Vec2{250 + 20, 250 + 2 * 10}));
    for (const auto& r : rows) EXPECT_EQ(r.anchor, (Vec2{1, 0}));
  }
  theme::Shapes shapes;
  HighlighterLists lists;
  paint_text(f, text("t", "Allegro"), true, box, {shapes, lists});
  const auto frame = all_of<theme::RectShape>(shapes);
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].rect, (Rect{{248, 248}, {250 + 20 + 2, 250 + 5 + 2}}));
  EXPECT_EQ(frame[0].stroke, (theme::Stroke{2, kSelectionBlue}));
}

// The selection frame of a text is the box its hit test uses: 0.6 of the size per character of
// the longest line across, 1.2 of the size per line down.
TEST(CanvasPageMarkups, ASelectedTextIsFramedByItsHitBox) {
  crdt::Doc doc;
  put(doc, "texts_map", text("two-lines", "ab\ncde"));
  MarkupInput in;
  in.placement = placement();
  in.doc = &doc;
  in.seams = MarkupSeams::stand_in();
  in.seams.is_selected = [](std::string_view, std::string_view id) { return id == "two-lines"; };
  const auto frame = all_of<theme::RectShape>(paint_page_markups(in).shapes);
  ASSERT_EQ(frame.size(), 1u);
  // Size 20 at scale 0.5: 3 × 0.6 × 20 = 36 by 2 × 1.2 × 20 = 48 page points, 18 by 24 on screen.
  EXPECT_EQ(frame[0].rect, (Rect{{248, 248}, {250 + 18 + 2, 250 + 24 + 2}}));
}

// A typed text is shaped and reordered once on its way to the screen: the page's text is drawn
// as the text reshaped, not reshaped twice (which would put a Hebrew word back in typing order).
TEST(CanvasPageMarkups, ARightToLeftTextIsDrawnReshapedOnce) {
  for (const std::string typed : {"\u05E9\u05DC\u05D5\u05DD abc", "\u0633\u0644\u0627\u0645", "Allegro"}) {
    crdt::Doc doc;
    put(doc, "texts_map", text("t", typed));
    MarkupInput in;
    in.placement = placement();
    in.doc = &doc;
    const auto t = all_of<theme::TextShape>(paint_page_markups(in).shapes);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(theme::shown_text(t[0].text), std::string(bidi::bidi_reshape(typed))) << typed;
  }
  const std::string once(bidi::bidi_reshape("\u05E9\u05DC\u05D5\u05DD abc"));
  EXPECT_NE(std::string(bidi::bidi_reshape(once)), once) << "shaping twice is not shaping once";
}

TEST(CanvasInkLayers, VoiceFilterShowsOnlyTheChosenVoice) {
  struct Case {
    std::uint8_t voice;
    bool on;
    std::uint8_t chosen;
    bool shown;
  };
  const Case cases[] = {{1, true, 2, false}, {3, true, 2, false}, {2, true, 2, true}, {0, true, 1, true},
                        {9, true, 0, true},  {3, false, 1, true}, {0, true, 2, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(tools::voice_visible(c.voice, c.on, c.chosen), c.shown) << int(c.voice) << " " << int(c.chosen);
  }
}

}  // namespace
}  // namespace client::canvas::paint

namespace client::canvas {
namespace {

using theme::Rect;
using theme::Vec2;

TEST(CanvasCommentSigns, BadgeShadowBodyBorderThenLinesOrGlyph) {
  const Rect b{{100, 100}, {128, 122}};  // 28 wide
  struct Case {
    std::uint8_t kind;
    theme::Color32 fill, border;
  };
  const Case cases[] = {
      {0, theme::rgb(248, 192, 40), theme::rgb(175, 120, 18)},  {1, theme::rgb(210, 160, 92), theme::rgb(140, 106, 61)},
      {2, theme::rgb(245, 165, 35), theme::rgb(163, 110, 23)},  {3, theme::rgb(205, 45, 45), theme::rgb(136, 30, 30)},
      {4, theme::rgb(48, 44, 40), theme::rgb(32, 29, 26)},      {5, theme::rgb(237, 228, 214), theme::rgb(158, 152, 142)},
  };
  for (const auto& c : cases) {
    const theme::Shapes s = comment_sign_paint::badge_shapes(b, c.kind);
    ASSERT_GE(s.size(), 4u) << int(c.kind);
    EXPECT_EQ(std::get<theme::RectShape>(s[0]), (theme::RectShape{b.translate({0, 1.5f}), 6, theme::rgba(0, 0, 0, 45), {}}));
    EXPECT_EQ(std::get<theme::RectShape>(s[1]), (theme::RectShape{b, 6, c.fill, {}})) << int(c.kind);
    EXPECT_EQ(std::get<theme::RectShape>(s[2]), (theme::RectShape{b, 6, theme::kTransparent, {1.2f, c.border}}))
        << int(c.kind);
    if (c.kind == 0) {
      ASSERT_EQ(s.size(), 6u);
      const auto& third = std::get<theme::LineShape>(s[5]);
      EXPECT_EQ(third.a, (Vec2{105.5f, 115.5f}));
      EXPECT_EQ(third.b, (Vec2{112.5f, 115.5f}));  // 12.5 from the left edge
    } else {
      const theme::Shapes glyph = comment_sign_paint::sign_glyph_shapes(b, c.kind);
      EXPECT_TRUE(std::equal(glyph.begin(), glyph.end(), s.begin() + 3, s.end())) << int(c.kind);
    }
  }
}

// Each sign's glyph around the badge's centre (114, 111): its first shape's place, size and
// colour, its last shape's, and how many shapes it has.
TEST(CanvasCommentSigns, SignGlyphsAroundTheBadgeCentre) {
  const Rect b{{100, 100}, {128, 122}};
  const theme::Color32 brown = theme::rgb(60, 38, 10), gold = theme::rgb(255, 205, 70);
  const auto near = [](Vec2 a, Vec2 e) { return std::abs(a.x - e.x) < 1e-4f && std::abs(a.y - e.y) < 1e-4f; };
  // Spectacles: two rings, the bridge of seven points arching up, two temples.
  {
    const auto s = comment_sign_paint::sign_glyph_shapes(b, 1);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(std::get<theme::CircleShape>(s[0]), (theme::CircleShape{{114 - 5.2f, 112}, 3.9f, theme::kTransparent, {1.6f, brown}}));
    EXPECT_EQ(std::get<theme::CircleShape>(s[1]), (theme::CircleShape{{114 + 5.2f, 112}, 3.9f, theme::kTransparent, {1.6f, brown}}));
    const auto& bridge = std::get<theme::PathShape>(s[2]);
    ASSERT_EQ(bridge.points.size(), 7u);
    EXPECT_TRUE(near(bridge.points[0], {112.6f, 112}));
    EXPECT_TRUE(near(bridge.points[3], {114, 110.6f}));
    EXPECT_TRUE(near(bridge.points[6], {115.4f, 112}));
    EXPECT_EQ(bridge.stroke, (theme::Stroke{1.6f, brown}));
    EXPECT_EQ(std::get<theme::LineShape>(s[3]), (theme::LineShape{{114 - 9.1f, 111 + 0.4f}, {114 - 11.2f, 111 - 1.6f}, {1.6f, brown}}));
    EXPECT_EQ(std::get<theme::LineShape>(s[4]), (theme::LineShape{{114 + 9.1f, 111 + 0.4f}, {114 + 11.2f, 111 - 1.6f}, {1.6f, brown}}));
  }
  // Warning triangle: the closed outline, the stroke and its dot.
  {
    const auto s = comment_sign_paint::sign_glyph_shapes(b, 2);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(std::get<theme::PathShape>(s[0]),
              (theme::PathShape{{{114, 111 - 7.5f}, {114 + 8.5f, 118}, {114 - 8.5f, 118}}, true, theme::kTransparent, {1.6f, brown}}));
    EXPECT_EQ(std::get<theme::LineShape>(s[1]), (theme::LineShape{{114, 108}, {114, 111 + 2.2f}, {1.8f, brown}}));
    EXPECT_EQ(std::get<theme::CircleShape>(s[2]), (theme::CircleShape{{114, 111 + 4.6f}, 1.1f, brown, {}}));
  }
  // Stop sign: white octagon of radius 8, red one of 6.4, both turned 22.5 degrees, the white bar.
  {
    const auto s = comment_sign_paint::sign_glyph_shapes(b, 3);
    ASSERT_EQ(s.size(), 3u);
    const auto& outer = std::get<theme::PathShape>(s[0]);
    const auto& inner = std::get<theme::PathShape>(s[1]);
    ASSERT_EQ(outer.points.size(), 8u);
    ASSERT_EQ(inner.points.size(), 8u);
    EXPECT_EQ(outer.fill, theme::kWhite);
    EXPECT_EQ(inner.fill, theme::rgb(205, 45, 45));
    const float k = float(std::numbers::pi) / 8;
    EXPECT_TRUE(near(outer.points[0], {114 + 8 * std::cos(k), 111 + 8 * std::sin(k)}));
    EXPECT_TRUE(near(inner.points[2], {114 + 6.4f * std::cos(5 * k), 111 + 6.4f * std::sin(5 * k)}));
    EXPECT_EQ(std::get<theme::RectShape>(s[2]), (theme::RectShape{{{110.5f, 110}, {117.5f, 112}}, 0.5f, theme::kWhite, {}}));
  }
  // Lightning: one open polyline in gold.
  {
    const auto s = comment_sign_paint::sign_glyph_shapes(b, 4);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(std::get<theme::PathShape>(s[0]),
              (theme::PathShape{{{117, 111 - 7.5f}, {114 - 2.5f, 111 - 0.5f}, {114 + 2.5f, 111 + 0.5f}, {111, 111 + 7.5f}}, false,
                                theme::kTransparent, {2.4f, gold}}));
  }
  // Breath mark: the disc and its seven-point tail.
  {
    const auto s = comment_sign_paint::sign_glyph_shapes(b, 5);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(std::get<theme::CircleShape>(s[0]), (theme::CircleShape{{114 + 0.5f, 111 - 2.5f}, 2.6f, brown, {}}));
    const auto& tail = std::get<theme::PathShape>(s[1]);
    ASSERT_EQ(tail.points.size(), 7u);
    EXPECT_TRUE(near(tail.points[0], {116.3f, 110}));
    EXPECT_TRUE(near(tail.points[3], {116.3f - 4.5f * 0.25f, 113}));
    EXPECT_TRUE(near(tail.points[6], {111.8f, 116}));
    EXPECT_EQ(tail.stroke, (theme::Stroke{1.8f, brown}));
  }
  EXPECT_TRUE(comment_sign_paint::sign_glyph_shapes(b, 0).empty());
}

TEST(CanvasCommentSigns, RushHaloOffsetsAndOpacity) {
  const Rect b{{100, 100}, {128, 122}};
  EXPECT_TRUE(comment_sign_paint::rush_halo_shapes(b, 0).empty());
  EXPECT_TRUE(comment_sign_paint::rush_halo_shapes(b, -1).empty());
  struct Case {
    float strength;
    float inner, outer;
    theme::Color32 inner_color, outer_color;
  };
  const Case cases[] = {
      {1, 4, 7, theme::rgba(205, 45, 45, 255), theme::rgba(103, 23, 23, 128)},
      {0.5f, 7, 10, theme::rgba(102, 22, 22, 127), theme::rgba(51, 11, 11, 64)},
  };
  for (const auto& c : cases) {
    const auto shapes = comment_sign_paint::rush_halo_shapes(b, c.strength);
    ASSERT_EQ(shapes.size(), 2u);
    const auto& in = std::get<theme::RectShape>(shapes[0]);
    const auto& out = std::get<theme::RectShape>(shapes[1]);
    EXPECT_EQ(in.rect, b.expand(c.inner, c.inner)) << c.strength;
    EXPECT_EQ(out.rect, b.expand(c.outer, c.outer)) << c.strength;
    EXPECT_EQ(in.stroke, (theme::Stroke{3, c.inner_color})) << c.strength;
    EXPECT_EQ(out.stroke, (theme::Stroke{1.5f, c.outer_color})) << c.strength;
  }
}

TEST(CanvasRoundInk, OnePointIsOneDiscAndACornerSplits) {
  auto shapes_of = [](const std::vector<Vec2>& points, float width) {
    return round_ink::round_ink_shapes(points, theme::kBlack, width);
  };
  const auto dot = shapes_of({{5, 5}}, 4);
  ASSERT_EQ(dot.size(), 1u);
  EXPECT_EQ(std::get<theme::CircleShape>(dot[0]), (theme::CircleShape{{5, 5}, 2, theme::kBlack, {}}));
  EXPECT_TRUE(shapes_of({}, 4).empty());
  const auto el = shapes_of({{0, 0}, {10, 0}, {10, 10}}, 2);
  ASSERT_EQ(el.size(), 5u);  // two runs, three discs
  EXPECT_TRUE(std::holds_alternative<theme::PathShape>(el[0]));
  EXPECT_TRUE(std::holds_alternative<theme::PathShape>(el[1]));
  EXPECT_EQ(std::get<theme::CircleShape>(el[3]).center, (Vec2{10, 0}));
}

TEST(CanvasPrivateLock, PadlockAroundTheNudgedPoint) {
  theme::Shapes shapes{theme::LineShape{}};  // the lock is added after what the list holds
  page_paint::paint_private_lock(shapes, {50, 60});
  ASSERT_EQ(shapes.size(), 4u);
  shapes.erase(shapes.begin());
  EXPECT_EQ(std::get<theme::CircleShape>(shapes[0]).center, (Vec2{49, 61}));
  const auto& shackle = std::get<theme::PathShape>(shapes[2]);
  ASSERT_EQ(shackle.points.size(), 9u);
  EXPECT_NEAR(shackle.points[0].x, 47, 1e-5);
  EXPECT_NEAR(shackle.points[4].y, 61 - 2.4f, 1e-5);
  EXPECT_NEAR(shackle.points[8].x, 51, 1e-5);
}

}  // namespace
}  // namespace client::canvas

namespace client::highlighter_layer {
namespace {

using theme::Vec2;

TEST(CanvasHighlighter, SimplifyDropsNearRepeatsAndReversals) {
  auto turn = [](float degrees) {
    const float r = degrees * 3.14159265f / 180;
    return std::vector<Vec2>{{0, 0}, {10, 0}, {10 + 10 * std::cos(r), 10 * std::sin(r)}};
  };
  EXPECT_EQ(simplify(turn(170)).size(), 2u);
  EXPECT_EQ(simplify(turn(140)).size(), 3u);
  EXPECT_EQ(simplify({{0, 0}, {0.005f, 0}, {5, 0}}), (std::vector<Vec2>{{0, 0}, {5, 0}}));
  EXPECT_EQ(simplify({{0, 0}, {0.005f, 0}}).size(), 2u);  // two points stay as they are
}

TEST(CanvasHighlighter, RecordShapes) {
  const HighlighterStroke dot{{{5, 5}}, {255, 255, 0, 255}, 8};
  EXPECT_EQ(std::get<theme::CircleShape>(*stroke_shape(dot, theme::kBlack)).radius, 4);
  EXPECT_EQ(std::get<theme::CircleShape>(*voice_shape(dot, theme::kBlack)).radius, 8);
  const HighlighterStroke huddle{{{5, 5}, {5.004f, 5}, {5, 5.003f}}, {255, 255, 0, 255}, 8};
  EXPECT_FALSE(stroke_shape(huddle, theme::kBlack));
  const HighlighterStroke line{{{0, 0}, {20, 0}, {40, 0}}, {255, 255, 0, 255}, 8};
  EXPECT_EQ(std::get<theme::PathShape>(*voice_shape(line, theme::kBlack)).stroke.width, 16);
  EXPECT_FALSE(stroke_shape({{}, {0, 0, 0, 255}, 3}, theme::kBlack));
}

// The page's mesh holds its records one after another, strokes first and voice marks after, each
// record's triangles over its own vertices in its multiply colour (the alpha blended into white,
// then opaque inside and transparent at the feathered edge): the meshes of the records alone, put
// end to end.
TEST(CanvasHighlighter, TheMeshIsTheRecordsInTurnStrokesFirstInTheirMultiplyColours) {
  const HighlighterStroke a{{{0, 0}, {50, 0}}, {255, 230, 0, 128}, 10};
  const HighlighterStroke b{{{25, -20}, {25, 20}}, {120, 200, 255, 255}, 10};
  const HighlighterStroke c{{{0, 10}, {50, 10}}, {255, 230, 0, 128}, 10};
  const VoiceMark v{{{5, 30}, {45, 30}}, {200, 40, 90, 90}, 4};
  const VoiceMark dot{{{60, 60}}, {200, 40, 90, 90}, 4};
  const Mesh m = mesh({a, b, c}, {v, dot}, 2);
  std::vector<Mesh> alone = {mesh({a}, {}, 2), mesh({b}, {}, 2), mesh({c}, {}, 2), mesh({}, {v}, 2), mesh({}, {dot}, 2)};
  const std::array<std::array<std::uint8_t, 4>, 5> colours = {a.color, b.color, c.color, v.color, dot.color};
  Mesh joined;
  for (std::size_t k = 0; k < alone.size(); ++k) {
    const Mesh& one = alone[k];
    ASSERT_FALSE(one.empty()) << k;
    const auto rgb = shared::markup_metrics::multiply_paint_rgb(colours[k]);
    bool opaque = false, faded = false;
    for (const MeshVertex& vx : one.vertices) {
      EXPECT_EQ(vx.color & 0xFFFFFFu, std::uint32_t(rgb[0]) | std::uint32_t(rgb[1]) << 8 | std::uint32_t(rgb[2]) << 16)
          << "record " << k;
      opaque = opaque || vx.color >> 24 == 255;
      faded = faded || vx.color >> 24 == 0;
    }
    EXPECT_TRUE(opaque && faded) << "record " << k << ": opaque inside, feathered at the edge";
    const auto base = std::uint32_t(joined.vertices.size());
    joined.vertices.insert(joined.vertices.end(), one.vertices.begin(), one.vertices.end());
    for (std::uint32_t i : one.indices) joined.indices.push_back(base + i);
  }
  EXPECT_EQ(m.vertices, joined.vertices);
  EXPECT_EQ(m.indices, joined.indices);

  EXPECT_TRUE(std::holds_alternative<std::monostate>(shape({}, {}, {}, false, 0, 1)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(shape({{{}, {0, 0, 0, 255}, 4}}, {}, {}, false, 0, 1)));
  const theme::Rect page{{10, 20}, {300, 400}};
  const auto callback = shape({a}, {v}, page, false, 3, 2);
  ASSERT_TRUE(std::holds_alternative<CallbackShape>(callback));
  const CallbackShape& cb = std::get<CallbackShape>(callback);
  EXPECT_EQ(cb.rect.min, page.min);
  EXPECT_EQ(cb.rect.max, page.max);
  EXPECT_EQ(cb.callback.page_key, 3u);
  EXPECT_EQ(cb.callback.mesh.indices, mesh({a}, {v}, 2).indices);
  const auto plain = shape({a}, {v}, {}, true, 3, 1);
  ASSERT_TRUE(std::holds_alternative<theme::Shapes>(plain));
  const theme::Shapes& shapes = std::get<theme::Shapes>(plain);
  ASSERT_EQ(shapes.size(), 2u);
  // See-through, in the records' own colours: the stroke first, then the voice mark.
  EXPECT_EQ(std::get<theme::PathShape>(shapes[0]).stroke.width, 10);
  EXPECT_EQ(std::get<theme::PathShape>(shapes[0]).stroke.color, theme::from_unmultiplied(255, 230, 0, 128));
  EXPECT_EQ(std::get<theme::PathShape>(shapes[1]).stroke.width, 8);
  EXPECT_EQ(std::get<theme::PathShape>(shapes[1]).stroke.color, theme::from_unmultiplied(200, 40, 90, 90));
}

// The pass covers the pixels one colour at a time, each colour's opaque triangles before its
// feathered ones, so that a stencil can let each colour cover a pixel once: every triangle of the
// mesh once, grouped by colour in the order the colours first appear.
TEST(CanvasHighlighter, TheCoverOrderTakesEachColourInTurnItsOpaqueTrianglesFirst) {
  const HighlighterStroke a{{{0, 0}, {50, 0}}, {255, 230, 0, 255}, 10};
  const HighlighterStroke b{{{0, 10}, {50, 10}}, {120, 200, 255, 255}, 10};
  const HighlighterStroke c{{{25, -20}, {25, 20}}, {255, 230, 0, 255}, 10};
  const Mesh m = mesh({a, b, c}, {}, 2);
  const CoverOrder order = cover_order(m);
  ASSERT_EQ(order.runs.size(), 2u);
  const auto triangles = [](std::vector<std::uint32_t> idx) {
    std::vector<std::array<std::uint32_t, 3>> t;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) t.push_back({idx[i], idx[i + 1], idx[i + 2]});
    std::sort(t.begin(), t.end());
    return t;
  };
  EXPECT_EQ(triangles(order.indices), triangles(m.indices)) << "every triangle once";
  EXPECT_EQ(order.runs[0], (ColourRun{0, std::uint32_t(mesh({a}, {}, 2).indices.size() * 2)})) << "a and c";
  EXPECT_EQ(order.runs[1].first_index, order.runs[0].index_count);
  EXPECT_EQ(order.runs[1].index_count, mesh({b}, {}, 2).indices.size());
  for (const ColourRun& run : order.runs) {
    const std::uint32_t rgb = m.vertices[order.indices[run.first_index]].color & 0xFFFFFFu;
    bool feathered_seen = false;
    for (std::uint32_t i = run.first_index; i < run.first_index + run.index_count; i += 3) {
      bool opaque = true;
      for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t colour = m.vertices[order.indices[i + k]].color;
        EXPECT_EQ(colour & 0xFFFFFFu, rgb);
        opaque = opaque && colour >> 24 == 255;
      }
      if (!opaque) feathered_seen = true;
      EXPECT_FALSE(opaque && feathered_seen) << "an opaque triangle after a feathered one";
    }
    EXPECT_TRUE(feathered_seen);
  }
  EXPECT_TRUE(cover_order(Mesh{}).runs.empty());
}

// A page's GPU buffers over a run of frames: made at 1024 bytes, replaced by the next power of two
// at or above what a frame needs once it needs more, and never made smaller again.
TEST(CanvasHighlighter, APagesBuffersStartAt1024BytesAndGrowByPowersOfTwo) {
  struct Frame {
    std::size_t need;
    std::size_t capacity;  // after the frame's upload
  };
  const Frame frames[] = {{20, 1024},     {1024, 1024},   {1025, 2048},  {100, 2048},
                          {2049, 4096},   {9000, 16384},  {16384, 16384}, {16385, 32768}};
  std::size_t capacity = 0;  // no buffer yet: the page's first frame makes it
  for (const Frame& f : frames) {
    if (capacity == 0 || f.need > capacity) capacity = grown_capacity(capacity, f.need);
    EXPECT_EQ(capacity, f.capacity) << f.need;
  }
  EXPECT_EQ(grown_capacity(0, 0), 1024u) << "a buffer is never made below 1024 bytes";
}

}  // namespace
}  // namespace client::highlighter_layer
