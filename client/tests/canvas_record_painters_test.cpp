#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "client/src/theme/draw.hpp"
#include "client/src/canvas/instrument_records.hpp"
#include "base/src/codec.hpp"
#include "client/src/canvas/paint/masking_tape_painter.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/canvas/paint/record_painters.hpp"
#include "client/src/canvas/paint/string_painters.hpp"
#include "client/src/canvas/painter/ink_text.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"
#include "shared/src/stamp_ink/stamp_ink.hpp"
#include "shared/src/violin_stamp/stamp_layout.hpp"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"
#include "client/tests/canvas_paint_support.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::canvas::paint {
namespace {

namespace mr = shared::metric_ruler;

// 600 × 800 page points at scale 0.5, corner at (100, 50).
PagePlacement placement() { return PagePlacement{0, {{100, 50}, {400, 450}}, {{0, 0}, {1000, 1000}}, 0.5f}; }

template <class T>
std::vector<T> all_of(const theme::Shapes& shapes) {
  std::vector<T> out;
  for (const auto& s : shapes)
    if (const auto* t = std::get_if<T>(&s)) out.push_back(*t);
  return out;
}

float length(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

mr::MetricRulerData ruler(mr::RulerSubdivision sub = mr::RulerSubdivision::Quarter) {
  mr::MetricRulerData r;
  r.id = "r";
  r.start = {0.6f, 0.5f};
  r.end = {0.1f, 0.5f};  // drawn from right to left
  r.config.num_beats = 4;
  r.config.subdivision = sub;
  return r;
}

TEST(CanvasRulerPainter, PaintedFromTheLeftEndWithItsTicks) {
  const PageFrame f(placement());
  theme::Shapes out;
  const Rect covered = paint_ruler(f, geometry::Rotation{0}, ruler(), std::nullopt, std::nullopt, {}, out);
  const auto lines = all_of<theme::LineShape>(out);
  ASSERT_EQ(lines.size(), 1u + 5u);  // the guide line and five beat ticks
  // The line runs from x = 0.1 to 0.6 of the page: 300 page points, 150 on screen.
  EXPECT_EQ(lines[0].a, (Vec2{130, 250}));
  EXPECT_EQ(lines[0].b, (Vec2{280, 250}));
  EXPECT_EQ(lines[0].stroke.color, theme::rgb(196, 187, 181));
  EXPECT_EQ(lines[1].b, (Vec2{130, 250 - 12 * 0.5f}));  // beat tick 12 page points high
  EXPECT_EQ(lines[1].stroke.width, 1.5f * 0.5f);
  EXPECT_EQ(lines[1].stroke.color, record_color({212, 175, 55, 255}));
  EXPECT_EQ(covered, (Rect{{130, 244}, {280, 250}}));
}

// The same page turned: a quarter turn swaps the sides of its rectangle on screen.
PagePlacement turned(std::uint8_t q) {
  PagePlacement p = placement();
  if (q % 2) p.page_rect = {{100, 50}, {500, 350}};
  return p;
}

TEST(CanvasRulerPainter, KeepsItsLengthUnderEveryQuarterTurn) {
  for (std::uint8_t q = 0; q < 4; ++q) {
    const PageFrame f(turned(q));
    theme::Shapes out;
    paint_ruler(f, geometry::Rotation{q}, ruler(), std::nullopt, std::nullopt, {}, out);
    const auto guide = all_of<theme::LineShape>(out).front();
    // 300 page points whichever way the page is turned.
    EXPECT_NEAR(length(guide.a, guide.b), 150, 1e-3) << int(q);
    // Its left end stands where the page's own point (0.1, 0.5) stands in the turned view.
    const geometry::NormPoint v = geometry::Rotation{q}.to_view_point(0.1f, 0.5f);
    EXPECT_LT(length(guide.a, f.norm({v.x, v.y})), 1e-3) << int(q);
  }
}

TEST(CanvasRulerPainter, PlayheadIsClampedToTheRuler) {
  const PageFrame f(placement());
  struct Case {
    float phase;
    float x;
  };
  for (const Case c : {Case{1.3f, 280}, Case{-0.2f, 130}, Case{0.5f, 205}}) {
    theme::Shapes out;
    RulerPaint how;
    how.playhead_phase = c.phase;
    paint_ruler(f, geometry::Rotation{0}, ruler(), std::nullopt, std::nullopt, how, out);
    const auto head = all_of<theme::LineShape>(out).back();
    EXPECT_NEAR(head.a.x, c.x, 1e-3) << c.phase;
    EXPECT_EQ(head.stroke, (theme::Stroke{0.75f, theme::rgba(43, 162, 86, 230)}));
  }
  theme::Shapes out;
  RulerPaint selected;
  selected.selected = true;
  paint_ruler(f, geometry::Rotation{0}, ruler(), std::nullopt, std::nullopt, selected, out);
  const auto rings = all_of<theme::CircleShape>(out);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].center, (Vec2{280, 250}));
  EXPECT_EQ(rings[1].center, (Vec2{130, 250}));
}

TEST(CanvasRulerPainter, ToneColours) {
  struct Case {
    mr::LineTone tone;
    theme::Color32 color;
  };
  const Case cases[] = {
      {mr::LineTone::Guide, theme::rgb(196, 187, 181)}, {mr::LineTone::Upper, theme::rgb(77, 150, 255)},
      {mr::LineTone::Lower, theme::rgb(232, 168, 56)},  {mr::LineTone::Shared, theme::rgb(220, 20, 60)},
      {mr::LineTone(7), theme::rgb(220, 20, 60)},       {mr::LineTone::Ink, record_color({10, 20, 30, 128})}};
  for (const auto& c : cases) EXPECT_EQ(ruler_tone_color(c.tone, {10, 20, 30, 128}), c.color) << int(c.tone);
}

TEST(CanvasGuidePainter, DashesFourOnThreeOffAcrossCorners) {
  shared::violin_guide::GuideLayout l;
  l.strokes.push_back({{{0, 0}, {10, 0}, {10, 10}}, 0.5f, true});  // width below 1 counts as 1
  l.dots.push_back({{5, 5}, 2});
  l.texts.push_back({"sul G", {20, 20}, 10});
  theme::Shapes out;
  paint_guide_layout(out, l, {0, 0, 0, 255}, {100, 100}, 2);
  const auto dashes = all_of<theme::LineShape>(out);
  // Scale 2: the path is 40 long; dashes of 8 and gaps of 6: [0,8], [14,20)+(20,22], [28,36].
  ASSERT_EQ(dashes.size(), 4u);
  EXPECT_EQ(dashes[0].a, (Vec2{100, 100}));
  EXPECT_EQ(dashes[0].b, (Vec2{108, 100}));
  EXPECT_EQ(dashes[1].a, (Vec2{114, 100}));
  EXPECT_EQ(dashes[2].b, (Vec2{120, 102}));  // the dash goes on round the corner
  EXPECT_EQ(dashes[3].a, (Vec2{120, 108}));
  EXPECT_EQ(dashes[3].b, (Vec2{120, 116}));
  EXPECT_EQ(dashes[0].stroke.width, 1.0f);
  EXPECT_EQ(all_of<theme::CircleShape>(out)[0].radius, 4);
  const auto label = all_of<theme::TextShape>(out);
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0].pos, (Vec2{140, 140}));
  EXPECT_EQ(label[0].anchor, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(label[0].size, 20);
  EXPECT_TRUE(label[0].ink_aligned);
}

TEST(CanvasStampPainters, StringNumbersAreCircledButXIsLarger) {
  const PageFrame f(placement());
  struct Case {
    model::StringNumber n;
    std::string text;
    bool circle;
    float size;
  };
  const Case cases[] = {{model::StringNumber::S1, "1", true, 0.95f * 10},
                        {model::StringNumber::S6, "6", true, 0.95f * 10},
                        {model::StringNumber::X, "X", false, 1.2f * 10}};
  for (const auto& c : cases) {
    model::StringStampData s;
    s.pos = {0.5f, 0.5f};
    s.number = c.n;
    s.size = 20;
    theme::Shapes out;
    paint_stamp(f, s, false, out);
    const auto t = all_of<theme::TextShape>(out);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, c.text);
    EXPECT_FLOAT_EQ(t[0].size, c.size);
    EXPECT_EQ(t[0].anchor, (Vec2{0.5f, 0.5f}));
    const auto rings = all_of<theme::CircleShape>(out);
    ASSERT_EQ(rings.size(), c.circle ? 1u : 0u);
    if (c.circle) {
      EXPECT_EQ(rings[0].center, (Vec2{250, 250}));
      EXPECT_FLOAT_EQ(rings[0].radius, 7);
      EXPECT_FLOAT_EQ(rings[0].stroke.width, 0.8f);
      EXPECT_EQ(rings[0].fill, theme::kTransparent);
    }
  }
  EXPECT_EQ(stamp_text(model::ZorvFinger::A), "a");
  EXPECT_EQ(stamp_text(model::LhFinger::F0), "0");
  EXPECT_EQ(stamp_text(model::Accidental::Flat), "\u266D");
}

// A fingering or accidental stamp is centred by its ink, and its selection frame is the ink's
// measured box: the narrow "i" is framed narrowly, the sharp by its own extents.
TEST(CanvasStampPainters, TextStampsAreCentredByTheirInkAndFramedByIt) {
  const PageFrame f(placement());
  model::ZorvStampData z;
  z.pos = {0.5f, 0.5f};
  z.finger = model::ZorvFinger::I;
  z.size = 20;
  theme::Shapes out;
  paint_stamp(f, z, true, out);
  const auto t = all_of<theme::TextShape>(out);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_TRUE(t[0].ink_aligned);
  const auto frames = all_of<theme::RectShape>(out);
  ASSERT_EQ(frames.size(), 1u);
  const Vec2 c = t[0].pos;
  const float px = 20 * f.scale();
  EXPECT_NEAR(frames[0].rect.width(), 2 * 0.053f * px, 1e-3);  // the "i"'s measured half width
  EXPECT_NEAR(frames[0].rect.height(), 2 * 0.363f * px, 1e-3);
  EXPECT_NEAR(frames[0].rect.center().x, c.x, 1e-3);
  model::AccidentalStampData a;
  a.pos = {0.5f, 0.5f};
  a.accidental = model::Accidental::Sharp;
  a.size = 20;
  theme::Shapes sharp;
  paint_stamp(f, a, true, sharp);
  ASSERT_EQ(all_of<theme::RectShape>(sharp).size(), 1u);
  EXPECT_NEAR(all_of<theme::RectShape>(sharp)[0].rect.height(), 2 * 0.38f * px, 1e-3);
}

TEST(CanvasPageMarkups, RulersAndStampsFromTheDocument) {
  platform::crdt::Doc doc;
  auto put = [&](std::string_view map, std::string id, const auto& rec) {
    auto m = doc.get_or_insert_map(map);
    auto txn = doc.transact_mut();
    m.insert(*txn, id, platform::crdt::Value::bytes(paint_testing::stored(rec)));
  };
  put("metric_rulers_map", "r", ruler());
  model::ZorvStampData z;
  z.id = "z";
  z.pos = {0.2f, 0.2f};
  z.finger = model::ZorvFinger::M;
  put("zorv_stamps_map", "z", z);
  MarkupInput in;
  in.placement = turned(1);
  in.doc = &doc;
  in.turn = geometry::Rotation{1};
  in.drawing.playing_ruler = "r";
  in.drawing.ruler_phase = 0.25f;
  const PagePaint p = paint_page_markups(in);
  const auto lines = all_of<theme::LineShape>(p.shapes);
  ASSERT_EQ(lines.size(), 1u + 5u + 1u);  // guide, ticks, playhead
  EXPECT_NEAR(length(lines[0].a, lines[0].b), 150, 1e-3);
  const auto texts = all_of<theme::TextShape>(p.shapes);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "m");
  const geometry::NormPoint v = geometry::Rotation{1}.to_view_point(0.2f, 0.2f);
  EXPECT_EQ(texts[0].pos, PageFrame(in.placement).norm({v.x, v.y}));
}

// The rhythm editor stands where its ruler was painted: the rectangle the ruler's painter gave,
// for the editor's ruler with a custom rhythm only, in every frame.
TEST(CanvasPageMarkups, TheRhythmEditorsRulerLeavesWhereItWasPaintedAsItsAnchor) {
  platform::crdt::Doc doc;
  const mr::MetricRulerData r = ruler();
  paint_testing::put(doc, "metric_rulers_map", r);
  const mr::CustomRhythm rhythm{{{mr::NoteValue::Half, false, mr::Tuplet::None, false}}, std::nullopt};
  {
    auto m = doc.get_or_insert_map("metric_ruler_rhythms_map");
    auto txn = doc.transact_mut();
    m.insert(*txn, r.id, platform::crdt::Value::bytes(base::encode_record(rhythm)));
  }
  MarkupInput in;
  in.placement = placement();
  in.doc = &doc;
  theme::Shapes painted;
  const Rect expected = paint_ruler(PageFrame(in.placement), geometry::Rotation{0}, r, rhythm, std::nullopt, {}, painted);
  struct Case {
    const char* name;
    std::optional<std::string> target;
    bool anchored;
  };
  for (const Case& c : {Case{"the editor's ruler", "r", true}, Case{"another ruler's editor", "other", false},
                        Case{"no editor", std::nullopt, false}}) {
    SCOPED_TRACE(c.name);
    in.drawing.rhythm_editor_ruler = c.target;
    for (int frame = 0; frame < 2; ++frame) {
      const PagePaint p = paint_page_markups(in);
      ASSERT_EQ(p.rhythm_anchor.has_value(), c.anchored) << "frame " << frame;
      if (c.anchored) {
        EXPECT_EQ(*p.rhythm_anchor, expected) << "frame " << frame;
      }
    }
  }
  // A ruler without a custom rhythm gives the editor no anchor.
  {
    auto m = doc.get_or_insert_map("metric_ruler_rhythms_map");
    auto txn = doc.transact_mut();
    m.remove(*txn, r.id);
  }
  in.drawing.rhythm_editor_ruler = "r";
  EXPECT_FALSE(paint_page_markups(in).rhythm_anchor.has_value());
}

}  // namespace
}  // namespace client::canvas::paint

namespace client::canvas::paint {
namespace {

TEST(CanvasRulerPainter, ACustomRhythmShowsItsGlyphsInTheMusicFont) {
  mr::MetricRulerData r;
  r.start = {0.1f, 0.5f};
  r.end = {0.6f, 0.5f};
  r.config.num_beats = 2;
  const mr::CustomRhythm rhythm{{{mr::NoteValue::Half, false, mr::Tuplet::None, false}}, std::nullopt};
  const auto plain = metric_ruler_painter::metric_ruler_layout(r, std::nullopt, mr::BeamOverrides{}, 300, 12);
  EXPECT_TRUE(plain.glyphs.empty());  // overrides without a rhythm change nothing
  const auto custom = metric_ruler_painter::metric_ruler_layout(r, rhythm, std::nullopt, 300, 12);
  ASSERT_EQ(custom.glyphs.size(), 1u + 2u);
  theme::Shapes out;
  const PageFrame f(PagePlacement{0, {{100, 50}, {400, 450}}, {{0, 0}, {1000, 1000}}, 0.5f});
  float length = 0;
  const auto at = ruler_placement(f, geometry::Rotation{0}, r.start, r.end, &length);
  const Rect covered = metric_ruler_painter::paint_metric_ruler(out, custom, r.color, at, length);
  const auto texts = all_of<theme::TextShape>(out);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].family, theme::Family::Smufl);
  EXPECT_EQ(texts[0].anchor, (Vec2{0.5f, 1}));  // stands on the top rail
  EXPECT_EQ(texts[1].anchor, (Vec2{0.5f, 0}));  // hangs below the bottom rail
  EXPECT_EQ(texts[0].color, theme::rgb(77, 150, 255));
  for (const auto& t : texts) EXPECT_TRUE(t.ink_aligned) << t.text;  // placed by their ink
  EXPECT_NEAR(covered.min.y, 250 - 57 * 0.5f, 1e-3);
  EXPECT_NEAR(covered.max.y, 250 + 39 * 0.5f, 1e-3);
}

}  // namespace
}  // namespace client::canvas::paint

namespace client::canvas::paint {
namespace {

using shared::violin_stamp::ViolinSymbol;

TEST(CanvasStringPainters, ViolinStampsStrokesAndTexts) {
  theme::Shapes down;
  paint_violin_stamp(down, ViolinSymbol::DownBow, theme::kBlack, {100, 100}, 50);
  ASSERT_EQ(down.size(), 3u);
  EXPECT_EQ(std::get<theme::RectShape>(down[0]).rect, (Rect{{84, 85}, {116, 92}}));
  EXPECT_EQ(std::get<theme::LineShape>(down[1]).stroke.width, 4);
  EXPECT_TRUE(all_of<theme::TextShape>(down).empty());

  theme::Shapes string2;
  const Rect box = paint_violin_stamp(string2, ViolinSymbol::StringII, theme::kBlack, {100, 100}, 40);
  const auto ring = all_of<theme::CircleShape>(string2);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].radius, 20);
  const auto text = all_of<theme::TextShape>(string2);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].text, "II");
  EXPECT_EQ(text[0].size, 20);
  EXPECT_TRUE(text[0].ink_aligned);
  EXPECT_EQ(box, (Rect{{80, 80}, {120, 120}}));  // the ring, which holds the numeral's ink

  theme::Shapes senza;
  const Rect wide = paint_violin_stamp(senza, ViolinSymbol::SenzaSord, theme::kBlack, {0, 0}, 10);
  EXPECT_NEAR(wide.max.x, 13.3f, 1e-4);  // its measured ink
  theme::Shapes pos3, snap;
  paint_violin_stamp(pos3, ViolinSymbol::Pos3, theme::kBlack, {0, 0}, 10);
  ASSERT_EQ(all_of<theme::TextShape>(pos3).size(), 1u);
  EXPECT_EQ(all_of<theme::TextShape>(pos3)[0].text, "III\u00AA");
  EXPECT_FLOAT_EQ(all_of<theme::TextShape>(pos3)[0].size, 7);  // drawn at 0.7 of the size
  paint_violin_stamp(snap, ViolinSymbol::SnapPizz, theme::kBlack, {0, 0}, 10);
  EXPECT_TRUE(all_of<theme::TextShape>(snap).empty());  // a glyph of strokes only
  EXPECT_EQ(all_of<theme::CircleShape>(snap).size(), 1u);
  EXPECT_EQ(all_of<theme::LineShape>(snap).size(), 1u);

  // A half-transparent stamp colour is converted like every record colour.
  shared::violin_stamp::ViolinStampData s;
  s.symbol = ViolinSymbol::LeftHandPizz;
  s.color = {200, 0, 0, 128};
  theme::Shapes out;
  paint_stamp(PageFrame(placement()), s, true, out);
  EXPECT_EQ(all_of<theme::TextShape>(out)[0].color, record_color({200, 0, 0, 128}));
  EXPECT_EQ(all_of<theme::RectShape>(out).size(), 1u);  // the selection box
}

// With the fonts built, a selected text stamp or notation stamp is framed round the rectangle the
// painter places its text's ink in (a circled string number's grown to hold its circle), not round
// a box measured beforehand.
TEST(CanvasRecordPainters, ASelectedStampIsFramedRoundItsPaintedInk) {
  theme::testing::Harness h;
  const PageFrame f(placement());
  const float px = 40 * f.scale();
  model::ZorvStampData p;
  p.finger = model::ZorvFinger::P;
  model::LhStampData zero;
  zero.finger = model::LhFinger::F0;
  model::AccidentalStampData sharp;
  sharp.accidental = model::Accidental::Sharp;
  model::StringStampData three, x;
  three.number = model::StringNumber::S3;
  x.number = model::StringNumber::X;
  shared::notation_stamp::NotationStampData fermata;
  fermata.symbol = shared::notation_stamp::NotationSymbol::Fermata;
  struct Case {
    const char* name;
    std::function<void(theme::Shapes&)> paint;
    bool ring;
  };
  auto stamp = [](auto r) {
    r.pos = {0.4f, 0.3f};
    r.size = 40;
    return [r](theme::Shapes& out) { paint_stamp(PageFrame(placement()), r, true, out); };
  };
  const Case cases[] = {{"p", stamp(p), false},         {"0", stamp(zero), false}, {"sharp", stamp(sharp), false},
                        {"3", stamp(three), true},      {"X", stamp(x), false},    {"fermata", stamp(fermata), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theme::Shapes out;
    c.paint(out);
    const auto texts = all_of<theme::TextShape>(out);
    const auto frames = all_of<theme::RectShape>(out);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(frames.size(), 1u);
    Rect painted;
    h.frame([&] {
      painted = canvas::painter::paint_galley_ink_aligned(
          ImGui::GetWindowDrawList(), texts[0].anchor, theme::lay_out_text(texts[0].text, texts[0].size, texts[0].family),
          texts[0].color, texts[0].pos);
    });
    ASSERT_GT(painted.width(), 0);
    if (c.ring) {
      const Vec2 at = texts[0].pos;
      const float k = 0.7f * px;
      painted = Rect{{std::min(painted.min.x, at.x - k), std::min(painted.min.y, at.y - k)},
                     {std::max(painted.max.x, at.x + k), std::max(painted.max.y, at.y + k)}};
    }
    EXPECT_NEAR(frames[0].rect.min.x, painted.min.x, 1e-3);
    EXPECT_NEAR(frames[0].rect.min.y, painted.min.y, 1e-3);
    EXPECT_NEAR(frames[0].rect.max.x, painted.max.x, 1e-3);
    EXPECT_NEAR(frames[0].rect.max.y, painted.max.y, 1e-3);
  }
}

// The rectangle a stamp covers (what its selection frame is drawn around) is the stamp's box as
// its hit test takes it, joined with its text's measured ink.
TEST(CanvasStringPainters, AStampCoversItsBoxAndItsTextsInk) {
  struct Case {
    ViolinSymbol symbol;
    Rect covered;  // at (100, 100), size 40
  };
  for (const Case& c : {Case{ViolinSymbol::StringI, {{80, 80}, {120, 120}}},          // the ring
                        Case{ViolinSymbol::DownBow, {{87.2f, 88}, {112.8f, 112}}},    // its bar and stems
                        Case{ViolinSymbol::UpBow, {{89.6f, 87.2f}, {110.4f, 112.8f}}},
                        Case{ViolinSymbol::SnapPizz, {{89.6f, 84}, {110.4f, 116}}}}) {
    theme::Shapes out;
    const Rect r = paint_violin_stamp(out, c.symbol, theme::kBlack, {100, 100}, 40);
    EXPECT_NEAR(r.min.x, c.covered.min.x, 1e-3) << int(c.symbol);
    EXPECT_NEAR(r.min.y, c.covered.min.y, 1e-3) << int(c.symbol);
    EXPECT_NEAR(r.max.x, c.covered.max.x, 1e-3) << int(c.symbol);
    EXPECT_NEAR(r.max.y, c.covered.max.y, 1e-3) << int(c.symbol);
    // Its far corner is where the hit test still takes the stamp.
    EXPECT_TRUE(shared::violin_stamp::hit(c.symbol, 100, 100, 40, r.max.x - 0.01f, r.max.y - 0.01f)) << int(c.symbol);
  }
  // A piano fingering: the box its hit test takes (0.100 × 0.278 of the size), which holds the
  // digit's measured ink (0.098 × 0.277).
  shared::piano_stamp::PianoStampData one;
  one.symbol = shared::piano_stamp::PianoSymbol::Finger1;
  theme::Shapes out;
  const Rect r = paint_piano_stamp(out, one, theme::kBlack, {50, 50}, 20);
  const auto [hw, hh] = shared::piano_stamp::half_ratio(one.symbol, one.hand, one.editorial);
  EXPECT_FLOAT_EQ(r.max.x, 50 + hw * 20);
  EXPECT_FLOAT_EQ(r.max.y, 50 + hh * 20);
  EXPECT_FLOAT_EQ(r.min.x, 50 - hw * 20);
  EXPECT_TRUE(one.hit({50, 50}, 20, {r.max.x - 0.01f, r.max.y - 0.01f}));
}

TEST(CanvasStringPainters, PianoAndNotationStamps) {
  using shared::piano_stamp::PianoSymbol;
  struct Case {
    PianoSymbol symbol;
    float factor;
  };
  for (const Case c :
       {Case{PianoSymbol::Finger1, 0.8f}, Case{PianoSymbol::PedalDown, 1.6f}, Case{PianoSymbol::Sostenuto, 0.55f}}) {
    shared::piano_stamp::PianoStampData s;
    s.symbol = c.symbol;
    theme::Shapes out;
    paint_piano_stamp(out, s, theme::kBlack, {50, 50}, 20);
    const auto t = all_of<theme::TextShape>(out);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, s.label());
    EXPECT_FLOAT_EQ(t[0].size, 20 * c.factor) << int(c.symbol);
    EXPECT_TRUE(t[0].ink_aligned) << int(c.symbol);
  }
  using shared::notation_stamp::NotationSymbol;
  theme::Shapes out;
  const Rect box = paint_notation_stamp(out, NotationSymbol::DynamicPPP, theme::kBlack, {0, 0}, 10);
  const auto t = all_of<theme::TextShape>(out);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].family, theme::Family::Smufl);
  EXPECT_FLOAT_EQ(t[0].size, 10 * shared::notation_stamp::scale(NotationSymbol::DynamicPPP));
  // Framed round the box its ink is placed in, measured in the fonts it is drawn in; while no
  // fonts are built (as in a test run alone), the kept ratio row.
  if (const std::optional<Rect> placed =
          theme::ink_aligned_box(t[0].pos, t[0].anchor, t[0].text, t[0].size, t[0].family))
    EXPECT_NEAR(box.max.x, placed->max.x, 1e-4);
  else
    EXPECT_NEAR(box.max.x, 7.58f, 1e-4);
  EXPECT_TRUE(t[0].ink_aligned);         // centred on the stamp's point by its ink, where it is framed
  theme::Shapes plain;
  paint_notation_stamp(plain, NotationSymbol::Staccato, theme::kBlack, {0, 0}, 10);
  EXPECT_EQ(all_of<theme::TextShape>(plain)[0].family, theme::Family::Proportional);
  EXPECT_TRUE(all_of<theme::TextShape>(plain)[0].ink_aligned);
  EXPECT_FALSE(all_of<theme::TextShape>(plain)[0].italic);
  EXPECT_FALSE(t[0].italic);
  // Words ("rit.", "cresc.", "D.C. al Fine") are the text font's italic face, not sheared.
  theme::Shapes words;
  paint_notation_stamp(words, NotationSymbol::Ritardando, theme::kBlack, {0, 0}, 10);
  EXPECT_EQ(all_of<theme::TextShape>(words)[0].family, theme::Family::Italic);
  EXPECT_FALSE(all_of<theme::TextShape>(words)[0].italic);
}

TEST(CanvasStringPainters, GripsHaveAFloorOfFive) {
  theme::Shapes out;
  paint_grips(out, GripPoints{{Vec2{10, 10}, Vec2{30, 10}, Vec2{50, 10}}, {70, 10}, 2}, false, theme::rgb(148, 85, 23));
  const auto discs = all_of<theme::CircleShape>(out);
  ASSERT_EQ(discs.size(), 4u);
  for (const auto& d : discs) EXPECT_EQ(d.radius, 5);
  EXPECT_EQ(discs[0].fill, theme::rgba(244, 244, 244, 230));
  EXPECT_EQ(all_of<theme::LineShape>(out).size(), 2u + 5u + 3u);
  EXPECT_EQ(all_of<theme::PathShape>(out).size(), 1u);  // the play triangle
  theme::Shapes playing;
  paint_grips(playing, GripPoints{{Vec2{10, 10}, Vec2{30, 10}, Vec2{50, 10}}, {70, 10}, 8}, true, theme::kBlack);
  EXPECT_TRUE(all_of<theme::PathShape>(playing).empty());
  EXPECT_EQ(all_of<theme::RectShape>(playing).size(), 1u);  // the stop square
}

// A staff bar's drawing: every point at origin + point × scale, lines no thinner than 0.6, and
// the colour of a note event's line or glyph by what sounds and what is auditioned.
TEST(CanvasStringPainters, StaffLayoutColoursAnEventBySoundingThenAudition) {
  namespace sb = shared::staff_bar;
  sb::layout::StaffLayout l;
  l.staff_lines.push_back(sb::StaffLine{std::nullopt, {0, 0}, {40, 0}, 1.0f});
  l.marks.push_back(sb::StaffLine{std::size_t{0}, {10, 2}, {10, 12}, 0.2f});
  l.marks.push_back(sb::StaffLine{std::size_t{1}, {20, 2}, {20, 12}, 1.0f});
  sb::StaffGlyph head;
  head.event = std::size_t{1};
  head.text = "\uE0A4";
  head.x = 20;
  head.y = 12;
  head.size = 8;
  l.glyphs.push_back(head);
  const theme::Color32 base = theme::rgb(10, 20, 30), accent = theme::rgb(200, 100, 0);
  struct Case {
    const char* what;
    bool sounding;
    std::size_t sounding_event;
    bool audition;
    std::size_t auditioned;
    theme::Color32 event0, event1;
  };
  for (const Case& c : {
           Case{"nothing sounds or is auditioned", false, 0, false, 0, base, base},
           Case{"event 1 sounds", true, 1, false, 0, base, accent},
           Case{"event 1 auditioned", false, 0, true, 1, base, kSelectionBlue},
           Case{"event 1 sounds and is auditioned: sounding wins", true, 1, true, 1, base, accent},
           Case{"event 0 sounds, event 1 auditioned", true, 0, true, 1, accent, kSelectionBlue},
       }) {
    SCOPED_TRACE(c.what);
    theme::Shapes out;
    paint_staff_layout(out, l, base, c.sounding, c.sounding_event, c.audition, c.auditioned, accent, {100, 50}, 2);
    const auto lines = all_of<theme::LineShape>(out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].stroke.color, base);  // a staff line belongs to no event
    EXPECT_EQ(lines[1].stroke.color, c.event0);
    EXPECT_EQ(lines[2].stroke.color, c.event1);
    const auto glyphs = all_of<theme::TextShape>(out);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].color, c.event1);
  }
  theme::Shapes out;
  paint_staff_layout(out, l, base, false, 0, false, 0, accent, {100, 50}, 2);
  const auto lines = all_of<theme::LineShape>(out);
  EXPECT_EQ(lines[0].a, (Vec2{100, 50}));
  EXPECT_EQ(lines[0].b, (Vec2{180, 50}));
  EXPECT_EQ(lines[0].stroke.width, 2.0f);
  EXPECT_EQ(lines[1].stroke.width, 0.6f);  // 0.2 × 2 is raised to the floor
  const auto glyph = all_of<theme::TextShape>(out)[0];
  EXPECT_EQ(glyph.pos, (Vec2{140, 74}));
  EXPECT_EQ(glyph.size, 16.0f);
  EXPECT_EQ(glyph.family, theme::Family::Smufl);
  EXPECT_EQ(glyph.anchor, (Vec2{0.5f, 1.0f}));  // held by the ink's bottom
}

TEST(CanvasStringPainters, GripsFromTheLayoutLieAtOriginPlusPointTimesScale) {
  shared::staff_bar::layout::StaffLayout l;
  l.grips = {{{0, 0}, {10, 0}, {20, 0}, {30, 5}}};
  l.grip_radius = 4;
  theme::Shapes out;
  paint_grips(out, l, false, theme::kBlack, {100, 50}, 2);
  const auto discs = all_of<theme::CircleShape>(out);
  ASSERT_EQ(discs.size(), 4u);
  EXPECT_EQ(discs[0].center, (Vec2{100, 50}));
  EXPECT_EQ(discs[2].center, (Vec2{140, 50}));
  EXPECT_EQ(discs[3].center, (Vec2{160, 60}));  // the play button
  EXPECT_EQ(discs[0].radius, 8.0f);
}

TEST(CanvasStringPainters, SelectionBoxIsTheRectangleGrownByTheMargin) {
  theme::Shapes out;
  paint_selection_box(out, Rect{{10, 20}, {30, 40}}, 3);
  ASSERT_EQ(out.size(), 1u);
  const auto box = std::get<theme::RectShape>(out[0]);
  EXPECT_EQ(box.rect, (Rect{{7, 17}, {33, 43}}));
  EXPECT_EQ(box.rounding, 2.0f);
  EXPECT_EQ(box.fill, theme::kTransparent);
  EXPECT_EQ(box.stroke.width, 1.5f);
  EXPECT_EQ(box.stroke.color, theme::rgb(30, 144, 255));
}

// The badge lays its text out itself, in the proportional font at size 10: its size is that text's
// size and (8, 2), its centre 0.85 of the pin's size right and up plus a quarter of its width.
TEST(CanvasStringPainters, TakeBadge) {
  theme::testing::Harness h;
  struct Case {
    std::size_t takes;
    bool new_take;
    const char* text;
  };
  for (const Case& c : {Case{12, false, "\u266A12"}, Case{1, true, "\u266A1"}, Case{340, true, "\u266A340"}}) {
    SCOPED_TRACE(c.text);
    theme::Shapes out;
    paint_take_badge(out, c.takes, c.new_take, {100, 100}, 20);
    const auto texts = all_of<theme::TextShape>(out);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.text);
    EXPECT_EQ(texts[0].size, 10);
    EXPECT_EQ(texts[0].family, theme::Family::Proportional);
    EXPECT_EQ(texts[0].color, theme::kWhite);
    const Vec2 measured = theme::measure_text(c.text, 10);
    ASSERT_GT(measured.x, 0);
    const Vec2 badge = measured + Vec2{8, 2};
    const Vec2 centre{100 + 0.85f * 20 + 0.25f * badge.x, 100 - 0.85f * 20};
    EXPECT_EQ(texts[0].pos, centre);
    const auto fill = std::get<theme::RectShape>(out[0]);
    EXPECT_NEAR(fill.rect.min.x, centre.x - badge.x / 2, 1e-4);
    EXPECT_NEAR(fill.rect.max.x, centre.x + badge.x / 2, 1e-4);
    EXPECT_NEAR(fill.rect.min.y, centre.y - badge.y / 2, 1e-4);
    EXPECT_NEAR(fill.rect.max.y, centre.y + badge.y / 2, 1e-4);
    EXPECT_EQ(fill.rounding, badge.y / 2);
    EXPECT_EQ(fill.fill, theme::rgb(38, 32, 28));
    const auto outline = std::get<theme::RectShape>(out[1]);
    EXPECT_EQ(outline.stroke.width, 1.0f);
    EXPECT_EQ(outline.stroke.color, theme::kWhite);
    const auto dots = all_of<theme::CircleShape>(out);
    ASSERT_EQ(dots.size(), c.new_take ? 1u : 0u);
    if (c.new_take) {
      EXPECT_EQ(dots[0].center, (Vec2{fill.rect.max.x - 1, fill.rect.min.y + 1}));
      EXPECT_EQ(dots[0].radius, 3.2f);
      EXPECT_EQ(dots[0].fill, theme::rgb(210, 160, 92));
    }
  }
}

// A string or piano stamp with a text covers its box joined with the rectangle its text's ink is
// placed in, measured in the fonts it is drawn in.
TEST(CanvasStringPainters, TextStampsCoverTheirBoxAndTheirTextsInk) {
  theme::testing::Harness h;
  using shared::violin_stamp::ViolinSymbol;
  namespace ps = shared::piano_stamp;
  auto joined = [](const Rect& a, const Rect& b) {
    return Rect{{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
                {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
  };
  auto box_of = [](std::pair<float, float> half, Vec2 c, float size) {
    return Rect{{c.x - half.first * size, c.y - half.second * size}, {c.x + half.first * size, c.y + half.second * size}};
  };
  const Vec2 c{200.3f, 150.6f};
  bool ink_past_box = false;
  // What a stamp's painter answers is its box joined with its one text's measured ink.
  auto covers_box_and_ink = [&](const Rect& got, const theme::Shapes& out, const Rect& box) {
    const auto t = all_of<theme::TextShape>(out);
    ASSERT_EQ(t.size(), 1u);
    const std::optional<Rect> ink = theme::ink_aligned_box(t[0].pos, t[0].anchor, t[0].text, t[0].size, t[0].family);
    ASSERT_TRUE(ink);
    EXPECT_EQ(got, joined(box, *ink));
    ink_past_box = ink_past_box || !(joined(box, *ink) == box);
  };
  for (const float size : {5.0f, 13.0f, 40.0f, 90.0f}) {
  for (ViolinSymbol s : {ViolinSymbol::Frog, ViolinSymbol::HalfPosition, ViolinSymbol::Pos3, ViolinSymbol::StringII,
                         ViolinSymbol::SulG, ViolinSymbol::ColLegno, ViolinSymbol::SenzaSord}) {
    SCOPED_TRACE(static_cast<int>(s));
    theme::Shapes out;
    const Rect got = paint_violin_stamp(out, s, theme::kBlack, c, size);
    covers_box_and_ink(got, out, box_of(shared::violin_stamp::half_ratio(s), c, size));
  }
  struct Piano {
    ps::PianoSymbol symbol;
    ps::HandPrefix hand;
    bool editorial;
  };
  using ps::HandPrefix;
  for (const Piano& p : {Piano{ps::PianoSymbol::Finger1, HandPrefix::None, false},
                         Piano{ps::PianoSymbol::Finger5, HandPrefix::None, false},
                         Piano{ps::PianoSymbol::Finger3, HandPrefix::Right, false},
                         Piano{ps::PianoSymbol::Finger2, HandPrefix::Left, true},
                         Piano{ps::PianoSymbol::PedalDown, HandPrefix::None, false},
                         Piano{ps::PianoSymbol::PedalUp, HandPrefix::None, false},
                         Piano{ps::PianoSymbol::UnaCorda, HandPrefix::None, false},
                         Piano{ps::PianoSymbol::Sostenuto, HandPrefix::None, false}}) {
    const ps::PianoSymbol s = p.symbol;
    SCOPED_TRACE(static_cast<int>(s) * 10 + static_cast<int>(p.hand));
    ps::PianoStampData stamp;
    stamp.symbol = s;
    stamp.hand = p.hand;
    stamp.editorial = p.editorial;
    theme::Shapes out;
    const Rect got = paint_piano_stamp(out, stamp, theme::kBlack, c, size);
    covers_box_and_ink(got, out, box_of(ps::half_ratio(s, stamp.hand, stamp.editorial), c, size));
  }
  }
  // The measured ink is no stand-in for the box: somewhere it reaches past it.
  EXPECT_TRUE(ink_past_box);
}

}  // namespace
}  // namespace client::canvas::paint

namespace client::canvas::paint {
namespace {

TEST(CanvasPageMarkups, RulerAndHairpinPreviewsWhileDragged) {
  MarkupInput in;
  in.placement = placement();  // 600 × 800 page points at scale 0.5, corner (100, 50)
  // A click rather than a drag places a ruler a fifth of the page wide.
  in.drawing.ruler_drag = DragInProgress{0, {0.5f, 0.5f}, 0, {0.505f, 0.5f}};
  const auto clicked = all_of<theme::LineShape>(paint_page_markups(in).shapes);
  ASSERT_FALSE(clicked.empty());
  EXPECT_NEAR(length(clicked[0].a, clicked[0].b), 0.2f * 300, 1e-3);
  EXPECT_EQ(clicked[0].a, (Vec2{250, 250}));
  // With the tool placing rulers of a custom rhythm, the preview is the ruler the release stores:
  // the rhythm's two rails, as the stored ruler with its empty rhythm is painted.
  {
    namespace mr = shared::metric_ruler;
    MarkupInput beamed = in;
    beamed.drawing.ruler_drag = DragInProgress{0, {0.2f, 0.5f}, 0, {0.8f, 0.5f}};
    beamed.drawing.ruler_beamed = true;
    mr::MetricRulerData stored;
    stored.start = {0.2f, 0.5f};
    stored.end = {0.8f, 0.5f};
    stored.config = beamed.drawing.ruler_config;
    stored.size = beamed.drawing.ruler_size;
    stored.color = beamed.drawing.ruler_color;
    theme::Shapes want;
    paint_ruler(PageFrame(beamed.placement), geometry::Rotation{0}, stored, mr::CustomRhythm{}, std::nullopt, {}, want);
    theme::Shapes plain;
    paint_ruler(PageFrame(beamed.placement), geometry::Rotation{0}, stored, std::nullopt, std::nullopt, {}, plain);
    ASSERT_NE(all_of<theme::LineShape>(want).size(), all_of<theme::LineShape>(plain).size());
    const auto got = all_of<theme::LineShape>(paint_page_markups(beamed).shapes);
    ASSERT_EQ(got.size(), all_of<theme::LineShape>(want).size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].a, all_of<theme::LineShape>(want)[i].a) << i;
      EXPECT_EQ(got[i].b, all_of<theme::LineShape>(want)[i].b) << i;
    }
  }
  // On another page, nothing.
  in.drawing.ruler_drag = DragInProgress{0, {0.5f, 0.5f}, 1, {0.9f, 0.5f}};
  EXPECT_TRUE(paint_page_markups(in).shapes.empty());
  in.drawing.ruler_drag.reset();

  in.drawing.hairpin_drag = DragInProgress{0, {0.2f, 0.5f}, 0, {0.6f, 0.5f}};
  const auto hairpin = paint_page_markups(in).shapes;
  EXPECT_FALSE(hairpin.empty());
  // Too short to place: no preview.
  in.drawing.hairpin_drag = DragInProgress{0, {0.2f, 0.5f}, 0, {0.2001f, 0.5f}};
  EXPECT_TRUE(paint_page_markups(in).shapes.empty());
}

}  // namespace
}  // namespace client::canvas::paint

namespace client::canvas::masking_tape_painter {
namespace {

TEST(CanvasMaskingTape, PrimitivesMappedAndDashedAtScale) {
  namespace mt = shared::masking_tape;
  std::size_t dashed_seen = 0;
  for (mt::TapeStyle look : {mt::TapeStyle::Ivory, mt::TapeStyle::Graphite, mt::TapeStyle::White}) {
    for (auto [selected, opacity, unveil] : {std::tuple{false, 1.0f, 0.0f}, std::tuple{true, 1.0f, 0.0f},
                                             std::tuple{false, 0.5f, 0.0f}, std::tuple{true, 1.0f, 0.4f}}) {
      const auto prims = mt::layout_unveiling(look, {10, 20, 40, 30}, selected, opacity, unveil);
      theme::Shapes out;
      paint_masking_tape(out, look, {10, 20, 40, 30}, selected, 100, 200, opacity, unveil, 2);
      std::size_t dashed = 0, lines = 0, rects = 0;
      for (const auto& p : prims) {
        dashed += p.kind == mt::PrimitiveKind::DashedOutline;
        rects += p.kind != mt::PrimitiveKind::DashedOutline;
      }
      for (const auto& s : out) {
        if (const auto* l = std::get_if<theme::LineShape>(&s)) {
          ++lines;
          EXPECT_LE(std::hypot(l->b.x - l->a.x, l->b.y - l->a.y), 8 + 1e-3);  // dashes of 4 × scale
        }
      }
      EXPECT_EQ(out.size() - lines, rects) << int(look) << selected;
      dashed_seen += dashed;
      if (dashed) {
        EXPECT_GT(lines, 0u);
        // The first dash starts at the mapped top-left corner and runs 8 along the top.
        const auto* first = std::get_if<theme::LineShape>(&out[rects == 0 ? 0 : out.size() - lines]);
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(std::hypot(first->b.x - first->a.x, first->b.y - first->a.y), 8, 1e-3);
        // A gap of 3 × scale, then the next dash along the top.
        const auto* second = std::get_if<theme::LineShape>(&out[(rects == 0 ? 0 : out.size() - lines) + 1]);
        ASSERT_NE(second, nullptr);
        EXPECT_NEAR(second->a.x - first->b.x, 6, 1e-3);
        EXPECT_EQ(second->a.y, first->a.y);
      }
      if (!prims.empty() && prims[0].kind == mt::PrimitiveKind::Fill) {
        const auto& r = std::get<theme::RectShape>(out[0]);
        EXPECT_EQ(r.rect.min, (Vec2{100 + prims[0].rect[0] * 2, 200 + prims[0].rect[1] * 2}));
        EXPECT_EQ(r.rounding, prims[0].radius * 2);
      }
    }
  }
  EXPECT_GT(dashed_seen, 0u);  // some look draws a dashed outline
}

// A dash starts at each whole multiple of the dash and gap round the outline: every dash, the
// parts of one going on round a corner joined, is 4 × scale long but the last, which ends at the
// outline's end; no sliver of a dash is left at a corner.
TEST(CanvasMaskingTape, EveryDashOfTheOutlineIsWholeButTheLast) {
  namespace mt = shared::masking_tape;
  std::size_t outlines = 0, short_dashes = 0, empty = 0;
  for (float scale : {1.3f, 2.5f, 0.75f}) {
    for (int wi = 1; wi <= 120; ++wi) {
      for (int hi = 1; hi <= 40; ++hi) {
        const std::array<float, 4> rect{13.3f, 7.1f, wi * 0.7f, hi * 0.9f};
        theme::Shapes out;
        paint_masking_tape(out, mt::TapeStyle::Ivory, rect, false, 40, 60, 0.5f, 0, scale);
        std::vector<float> dashes;
        const theme::LineShape* last = nullptr;
        for (const auto& s : out) {
          const auto* l = std::get_if<theme::LineShape>(&s);
          if (l == nullptr) continue;
          const float len = std::hypot(l->b.x - l->a.x, l->b.y - l->a.y);
          empty += l->a == l->b;
          if (last != nullptr && last->b == l->a)
            dashes.back() += len;
          else
            dashes.push_back(len);
          last = l;
        }
        if (dashes.empty()) continue;
        ++outlines;
        for (std::size_t i = 0; i + 1 < dashes.size(); ++i) short_dashes += std::abs(dashes[i] - 4 * scale) > 1e-3f;
      }
    }
  }
  EXPECT_EQ(outlines, 3u * 120 * 40);
  EXPECT_EQ(short_dashes, 0u);
  EXPECT_EQ(empty, 0u);
}

}  // namespace
}  // namespace client::canvas::masking_tape_painter

namespace client::canvas::paint {
namespace {

model::FretboardDiagramData chord(std::uint8_t starting_fret, std::uint8_t frets) {
  model::FretboardDiagramData d;
  d.id = "d";
  d.pos = {0.25f, 0.5f};
  d.starting_fret = starting_fret;
  d.num_frets = frets;
  return d;
}

std::vector<theme::LineShape> lines_of(const theme::Shapes& shapes) {
  std::vector<theme::LineShape> out;
  for (const auto& s : shapes)
    if (const auto* l = std::get_if<theme::LineShape>(&s)) out.push_back(*l);
  return out;
}

std::vector<std::string> texts_of(const theme::Shapes& shapes) {
  std::vector<std::string> out;
  for (const auto& s : shapes)
    if (const auto* t = std::get_if<theme::TextShape>(&s)) out.push_back(t->text);
  return out;
}

// Six strings, then frets + 1 fret lines across the grid; the nut at fret 1 only, and a Roman
// numeral to the left from fret 2 on.
TEST(CanvasFretboardPainter, GridNutAndPositionNumeral) {
  struct Case {
    std::uint8_t start, frets;
    std::size_t fret_lines;
    float first_width;
    std::vector<std::string> texts;
  };
  const float s = 100;  // line width 2, nut 7
  for (const Case& c : {Case{1, 4, 5, 7.0f, {}}, Case{3, 4, 5, 2.0f, {"III"}}, Case{1, 7, 6, 7.0f, {}},
                        Case{1, 3, 5, 7.0f, {}}}) {
    SCOPED_TRACE(testing::Message() << int(c.start) << " " << int(c.frets));
    theme::Shapes out;
    paint_fretboard_diagram(out, chord(c.start, c.frets), {10, 20}, s);
    const auto lines = lines_of(out);
    ASSERT_EQ(lines.size(), 6 + c.fret_lines);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(lines[i].stroke.width, 2.0f) << "string " << i + 1;
    EXPECT_FLOAT_EQ(lines[6].stroke.width, c.first_width);
    for (std::size_t i = 7; i < lines.size(); ++i) EXPECT_FLOAT_EQ(lines[i].stroke.width, 2.0f);
    // The strings run down the shown frets, 0.28 of the size apart.
    EXPECT_NEAR(lines[0].b.y - lines[0].a.y, 28.0f * static_cast<float>(c.fret_lines - 1), 1e-3);
    EXPECT_EQ(texts_of(out), c.texts);
  }
}

TEST(CanvasFretboardPainter, DotsFingersMarksAndABarreWithinTheShownFrets) {
  model::FretboardDiagramData d = chord(1, 4);
  d.dots = {{2, 0, 1}, {3, 1, 5}, {4, 3, 0}, {5, 4, 2}};  // the last below the shown frets
  d.open_mute = {1, 0, 0, 0, 0, 2};
  d.barre = model::Triple{0, 1, 6};
  theme::Shapes out;
  paint_fretboard_diagram(out, d, {0, 0}, 100);
  std::size_t discs = 0;
  for (const auto& sh : out)
    if (std::holds_alternative<theme::CircleShape>(sh)) ++discs;
  EXPECT_EQ(discs, 3u) << "a dot beyond the shown frets is not drawn";
  const auto lines = lines_of(out);
  ASSERT_EQ(lines.size(), 6u + 5u + 1u);
  EXPECT_NEAR(lines.back().stroke.width, 13.6f, 1e-4) << "the barre";
  EXPECT_LT(lines.back().a.x, lines.back().b.x) << "from string 6 on the left to string 1 on the right";
  EXPECT_EQ(texts_of(out), (std::vector<std::string>{"1", "T", "O", "X"}));

  d.barre = model::Triple{4, 1, 6};  // its fret space is past the four shown
  theme::Shapes without;
  paint_fretboard_diagram(without, d, {0, 0}, 100);
  EXPECT_EQ(lines_of(without).size(), 6u + 5u);
}

// Layers 27 and 28 read their maps; the diagram open in its editor is left to the editor.
TEST(CanvasPageMarkups, PianoMarksAndChordDiagramsFromTheDocument) {
  platform::crdt::Doc doc;
  auto put = [&](std::string_view map, std::string id, const auto& rec) {
    auto m = doc.get_or_insert_map(map);
    auto txn = doc.transact_mut();
    m.insert(*txn, id, platform::crdt::Value::bytes(paint_testing::stored(rec)));
  };
  model::FretboardDiagramData d = chord(1, 4);
  d.dots = {{2, 0, 1}};
  put("fretboard_diagrams_map", "d", d);
  shared::piano_keyboard::PianoMarkData mark;
  mark.id = "m";
  mark.pos = {0.5f, 0.5f};
  put("piano_marks_map", "m", mark);
  MarkupInput in;
  in.placement = placement();
  in.doc = &doc;
  const PagePaint both = paint_page_markups(in);
  theme::Shapes alone;
  paint_fretboard_diagram(alone, d, PageFrame(in.placement).norm({0.25f, 0.5f}), d.size * 0.5f);
  theme::Shapes mark_alone;
  paint_piano_mark(mark_alone, mark, mark.color, PageFrame(in.placement).norm({0.5f, 0.5f}), 10);
  ASSERT_FALSE(mark_alone.empty());
  EXPECT_EQ(both.shapes.size(), alone.size() + mark_alone.size());
  EXPECT_EQ(both.unreadable, 0u);

  in.drawing.editing_diagram_id = "d";
  const PagePaint editing = paint_page_markups(in);
  EXPECT_EQ(editing.shapes.size(), mark_alone.size()) << "the diagram in the editor is not painted twice";
}

// A staff bar's lines are drawn at their width times the scale, never thinner than 0.6 points: at
// a small zoom the staff lines keep that floor, and the thicker bar lines keep their own width.
TEST(CanvasPageMarkups, AStaffBarsLinesAreNeverThinnerThanSixTenths) {
  namespace sb = shared::staff_bar;
  platform::crdt::Doc doc;
  sb::StaffBarData bar;
  bar.id = "staff-1";
  bar.author = "me";
  bar.pos = {0.2f, 0.3f};
  bar.color = {0, 0, 0, 255};
  paint_testing::put(doc, "staff_bars_map", bar);
  const sb::layout::StaffLayout l = sb::layout::layout(bar);
  float thinnest = INFINITY, thickest = 0;
  for (const auto* lines : {&l.staff_lines, &l.marks})
    for (const auto& seg : *lines) thinnest = std::min(thinnest, seg.width), thickest = std::max(thickest, seg.width);
  ASSERT_LT(thinnest, thickest);
  // A scale that brings the thinnest line under the floor and leaves the thickest above it.
  const float scale = 0.6f / ((thinnest + thickest) / 2);
  MarkupInput in;
  in.placement = placement();
  in.placement.scale = scale;
  in.doc = &doc;
  instrument_records::install_record_layers(in, {}, std::nullopt);
  const auto lines = all_of<theme::LineShape>(paint_page_markups(in).shapes);
  ASSERT_FALSE(lines.empty());
  float drawn_thinnest = INFINITY, drawn_thickest = 0;
  for (const auto& line : lines)
    drawn_thinnest = std::min(drawn_thinnest, line.stroke.width), drawn_thickest = std::max(drawn_thickest, line.stroke.width);
  EXPECT_FLOAT_EQ(drawn_thinnest, 0.6f);
  EXPECT_FLOAT_EQ(drawn_thickest, thickest * scale);
}

// While the staff tool drags a stored bar, the bar is painted where its live copy stands (its
// place, length and spacing; the rest as stored); a new bar being drawn is painted on its page
// before it is stored, and on no other page.
TEST(CanvasPageMarkups, AStaffBarBeingDraggedIsPaintedAsItsLiveCopy) {
  namespace sb = shared::staff_bar;
  sb::StaffBarData bar;
  bar.id = "staff-1";
  bar.author = "me";
  bar.pos = {0.2f, 0.3f};
  bar.color = {0, 0, 0, 255};
  sb::StaffBarData live = bar;
  live.pos = {0.4f, 0.6f};
  live.length = 240;
  live.space = 8;
  auto shapes_of = [&](const std::vector<sb::StaffBarData>& stored, instrument_records::StaffShown shown,
                       std::uint16_t page = 0) {
    platform::crdt::Doc doc;
    for (const auto& b : stored) paint_testing::put(doc, "staff_bars_map", b);
    MarkupInput in;
    in.placement = placement();
    in.placement.page_index = page;
    in.doc = &doc;
    instrument_records::install_record_layers(in, std::move(shown), std::nullopt);
    return paint_page_markups(in).shapes;
  };
  instrument_records::StaffShown moving;
  moving.live = live;
  moving.dragged = bar.id;
  const auto moved = shapes_of({bar}, moving);
  EXPECT_EQ(moved, shapes_of({live}, {})) << "the stored bar where the live copy stands";
  EXPECT_NE(moved, shapes_of({bar}, {}));

  instrument_records::StaffShown drawing;
  drawing.live = live;
  drawing.live->id = "preview";
  const auto empty = shapes_of({}, {});
  EXPECT_EQ(shapes_of({}, drawing), shapes_of({*drawing.live}, {})) << "the new bar on its page";
  EXPECT_EQ(shapes_of({}, drawing, 1), shapes_of({}, {}, 1)) << "and on no other";
  EXPECT_GT(shapes_of({}, drawing).size(), empty.size());
}

// The stored fingerboard diagram open in its inspector is left to the inspector, which shows the
// working copy; the other diagrams of the page are painted.
TEST(CanvasPageMarkups, TheFingerboardInTheInspectorIsLeftToIt) {
  namespace vf = shared::violin_fingerboard;
  platform::crdt::Doc doc;
  const auto open = vf::ViolinFingerboardData::from_preset("open", "me", 0, vf::FingerboardPreset::FirstHigh2,
                                                           {0, 0, 0, 255}, {0.1f, 0.1f}, 1);
  const auto other = vf::ViolinFingerboardData::from_preset("other", "me", 0, vf::FingerboardPreset::Third,
                                                            {0, 0, 0, 255}, {0.5f, 0.5f}, 1);
  paint_testing::put(doc, "violin_fingerboards_map", open);
  paint_testing::put(doc, "violin_fingerboards_map", other);
  auto painted = [&](std::optional<std::string> editing) {
    MarkupInput in;
    in.placement = placement();
    in.doc = &doc;
    instrument_records::install_record_layers(in, {}, std::move(editing));
    return paint_page_markups(in).shapes.size();
  };
  const std::size_t both = painted(std::nullopt);
  const std::size_t without_open = painted("open");
  EXPECT_LT(without_open, both);
  EXPECT_GT(without_open, 0u) << "the other diagram is still painted";
  EXPECT_EQ(painted("gone"), both) << "an id no diagram has leaves every one painted";
}

}  // namespace
}  // namespace client::canvas::paint
