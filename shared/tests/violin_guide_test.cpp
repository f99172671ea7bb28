// Bowed-string guides and stamps: shift lines (directions, portamento waves, guide notes), bow
// rulers (band, ticks, labels), placement, hits and moves; stamp boxes, hits and symbol changes.
#include <gtest/gtest.h>

#include <cmath>

#include "shared/src/stamp_ink/stamp_ink.hpp"
#include "shared/src/violin_guide/guide_geometry.hpp"
#include "shared/src/violin_stamp/stamp_layout.hpp"

namespace {

using namespace shared::violin_guide;
namespace vs = shared::violin_stamp;

// Builds a guide from a kind and two end points given as fractions of the page, leaving width and
// style at their defaults. Expected numbers below that don't set a width rest on the default of
// 1.5, so changing that default shifts them.
ViolinGuideData guide(ViolinGuideKind kind, Vec2 start, Vec2 end) {
  ViolinGuideData g;
  g.kind = kind;
  g.start = start;
  g.end = end;
  return g;
}

TEST(ShiftLine, DirectionsAndTheFingerText) {
  // Both ends coincide, so the line has no direction of its own. The layout must still produce a
  // line and an arrow head, and it falls back to pointing right: the head's first point lies to
  // the left of the tip at (50, 50).
  auto g = guide(ViolinGuideKind::Shift, {0.5f, 0.5f}, {0.5f, 0.5f});
  auto l = layout(g, 100, 100);
  // Stroke 0 is the line and stroke 1 the arrow head. The size is asserted rather than expected
  // because the indexing below would run past the end of a shorter vector.
  ASSERT_EQ(l.strokes.size(), 2u);
  EXPECT_TRUE(l.strokes[0].dashed);
  EXPECT_EQ(l.strokes[1].points[1], (Vec2{50, 50}));
  // The head reaches back 1.5 w + 5, which for the default width is 1.5 * 1.5 + 5 = 7.25, and
  // spreads half of that, 3.625, to either side.
  EXPECT_NEAR(l.strokes[1].points[0][0], 50 - 7.25f, 1e-4);
  EXPECT_NEAR(l.strokes[1].points[0][1], 50 - 3.625f, 1e-4);
  ASSERT_EQ(l.texts.size(), 1u);
  EXPECT_EQ(l.texts[0].text, "1-1");
  EXPECT_NEAR(l.texts[0].centre[1], 50 - 8.75f, 1e-4);
  EXPECT_FLOAT_EQ(l.texts[0].size, 10);

  // Drawn right to left, the label must stay above the line; an offset that merely turned with the
  // direction would put it underneath.
  auto back = guide(ViolinGuideKind::Shift, {0.8f, 0.5f}, {0.2f, 0.5f});
  EXPECT_LT(layout(back, 100, 100).texts[0].centre[1], 50);
  // A line running straight down has no above, so the label goes to its right, at x greater than
  // 50.
  auto down = guide(ViolinGuideKind::Shift, {0.5f, 0.2f}, {0.5f, 0.8f});
  EXPECT_GT(layout(down, 100, 100).texts[0].centre[0], 50);

  // With one finger unset the label is the other finger alone, without a dash.
  g.style.start_finger = std::nullopt;
  g.style.end_finger = 3;
  EXPECT_EQ(g.style.finger_label(), "3");
  g.style.end_finger = 7;  // five or more never shows
  EXPECT_TRUE(layout(g, 100, 100).texts.empty());
  g.style.start_finger = 2;
  g.style.end_finger = 4;
  EXPECT_EQ(g.style.finger_label(), "2-4");
}

TEST(ShiftLine, PortamentoAndGuideNote) {
  auto g = guide(ViolinGuideKind::Shift, {0, 0.5f}, {1, 0.5f});
  g.style.line_style = ShiftLineStyle::Portamento;
  auto l = layout(g, 100, 100);
  // The wave takes one segment per unit of length, so 100 units give 100 segments and 101 points.
  ASSERT_EQ(l.strokes[0].points.size(), 101u);
  EXPECT_EQ(l.strokes[0].points.front(), (Vec2{0, 50}));
  EXPECT_NEAR(l.strokes[0].points.back()[0], 100, 1e-3);
  EXPECT_NEAR(l.strokes[0].points.back()[1], 50, 1e-3);
  EXPECT_FALSE(l.strokes[0].dashed);
  // The line is 1.5 units long, yet the wave keeps at least two segments and hence three points.
  auto short_wave = guide(ViolinGuideKind::Shift, {0, 0.5f}, {0.015f, 0.5f});
  short_wave.style.line_style = ShiftLineStyle::Portamento;
  EXPECT_EQ(layout(short_wave, 100, 100).strokes[0].points.size(), 3u);
  // Ends stored far off the page, or not numbers at all, still give a bounded wave.
  for (Vec2 far : {Vec2{1e5f, 0.5f}, Vec2{1e9f, 0.5f}, Vec2{NAN, 0.5f}, Vec2{INFINITY, 0.5f}}) {
    auto wild = guide(ViolinGuideKind::Shift, {0, 0.5f}, far);
    wild.style.line_style = ShiftLineStyle::Portamento;
    const auto pts = layout(wild, 100, 100).strokes[0].points;
    EXPECT_GE(pts.size(), 3u) << far[0];
    // The segment count is capped at 65536. An end at 1e5 page widths lies 1e7 units away and
    // would otherwise ask for about ten million points. The cap also has to hold for NaN and
    // infinity, where no usable length exists.
    EXPECT_LE(pts.size(), (1u << 16) + 1) << far[0];
    // Only the point count is checked for a non-finite end; the start position is compared just
    // for finite ones.
    if (std::isfinite(far[0])) {
      EXPECT_EQ(pts.front(), (Vec2{0, 50}));
    }
  }

  auto note = guide(ViolinGuideKind::Shift, {0.1f, 0.5f}, {0.2f, 0.5f});
  note.style.show_guide_note = true;
  note.style.line_style = ShiftLineStyle::Solid;
  auto n = layout(note, 100, 100);
  ASSERT_EQ(n.dots.size(), 1u);
  EXPECT_NEAR(n.dots[0].centre[0], 10, 1e-4);
  EXPECT_NEAR(n.dots[0].centre[1], 58.25f, 1e-4);
  // The guide note adds two strokes after the line and its head, so indices 2 and 3 belong to it,
  // along with the dot under the start of the shift.
  ASSERT_EQ(n.strokes.size(), 4u);
  EXPECT_EQ(n.strokes[2].points.size(), 7u);
  // The middle of this stroke lies halfway between the two ends: (10 + 20) / 2 = 15.
  EXPECT_NEAR(n.strokes[3].points[3][0], 15, 1e-4);
  EXPECT_FLOAT_EQ(n.strokes[3].width, 0.9f);
}

TEST(BowRuler, BandTicksAndLabels) {
  // The start lies to the right of the end and the heights differ. The ruler sorts the two x
  // values into left 20 and right 60 and takes its height from the start alone, so the end's 0.9
  // has no effect.
  auto g = guide(ViolinGuideKind::BowRuler, {0.6f, 0.5f}, {0.2f, 0.9f});
  g.style.contact_point = ContactPointZone::Ponticello;
  auto l = layout(g, 100, 100);
  ASSERT_EQ(l.bands.size(), 1u);
  EXPECT_NEAR(l.bands[0].left, 20, 1e-4);
  EXPECT_NEAR(l.bands[0].right, 60, 1e-4);
  // The ruler's line is at y = 50 and the band begins 6 above it.
  EXPECT_FLOAT_EQ(l.bands[0].top, 44);
  EXPECT_EQ(l.bands[0].colour, (std::array<std::uint8_t, 4>{200, 70, 60, 70}));
  // Four fixed strokes come first, then one tick per subdivision, three by default. Three ticks
  // cut the 40 units into four parts of 10, which puts them at 30, 40 and 50.
  ASSERT_EQ(l.strokes.size(), 4u + 3u);
  EXPECT_NEAR(l.strokes[4].points[0][0], 30, 1e-4);
  EXPECT_NEAR(l.strokes[6].points[0][0], 50, 1e-4);
  EXPECT_FLOAT_EQ(l.strokes[2].points[0][1], 41);
  ASSERT_EQ(l.texts.size(), 2u);
  EXPECT_EQ(l.texts[0].text, "W.B.");
  // The labels sit 17 units above and below the line, at 33 and 67.
  EXPECT_FLOAT_EQ(l.texts[0].centre[1], 33);
  EXPECT_EQ(l.texts[1].text, "Pont.");
  EXPECT_FLOAT_EQ(l.texts[1].centre[1], 67);
  // Swapping the x values and changing the unused end height must give an identical layout, so the
  // drawing can't depend on which way the ruler was dragged.
  auto mirrored = g;
  std::swap(mirrored.start[0], mirrored.end[0]);
  mirrored.end[1] = 0.1f;
  EXPECT_EQ(layout(mirrored, 100, 100), l);
  g.style.subdivisions = 0;
  EXPECT_EQ(layout(g, 100, 100).strokes.size(), 4u);
  // Subdivisions are limited to seven when laid out, so a stored 12 still draws seven ticks.
  g.style.subdivisions = 12;
  EXPECT_EQ(layout(g, 100, 100).strokes.size(), 4u + 7u);
}

TEST(ViolinGuideEditing, PlacementHitsAndMoves) {
  // For a ruler, a drag of only 2 units is replaced by a default length of 0.2 of the page. Here
  // 0.9 + 0.2 = 1.1 is held to the page edge at 1.0, and the height stays that of the start.
  EXPECT_EQ(placement_end(true, {0.9f, 0.3f}, {0.92f, 0.5f}, 100, 100), (Vec2{1.0f, 0.3f}));
  EXPECT_EQ(placement_end(true, {0.1f, 0.3f}, {0.12f, 0.5f}, 100, 100), (Vec2{0.3f, 0.3f}));
  EXPECT_EQ(placement_end(true, {0.1f, 0.3f}, {0.5f, 0.5f}, 100, 100), (Vec2{0.5f, 0.3f}));
  // Without the ruler flag a short drag yields no end at all, so nothing is placed.
  EXPECT_FALSE(placement_end(false, {0.1f, 0.3f}, {0.12f, 0.32f}, 100, 100));
  EXPECT_EQ(placement_end(false, {0.1f, 0.3f}, {0.5f, -1}, 100, 100), (Vec2{0.5f, 0}));

  // The ends are half a unit apart and the point is nearer the start (0.2 against 0.3), yet the
  // end wins. This order lets a guide with no visible length be pulled open.
  auto tiny = guide(ViolinGuideKind::Shift, {0.5f, 0.5f}, {0.505f, 0.5f});
  EXPECT_EQ(hit(tiny, 100, 100, 50.2f, 50, 1), ViolinGuideGrab::End);
  auto line = guide(ViolinGuideKind::Shift, {0.1f, 0.5f}, {0.9f, 0.5f});
  // The reach is 8 plus half the line width, 8 + 0.75 = 8.75, so 8.7 away hits and 8.8 misses. A
  // miss is an empty optional.
  EXPECT_EQ(hit(line, 100, 100, 50, 58.7f, 1), ViolinGuideGrab::Whole);
  EXPECT_FALSE(hit(line, 100, 100, 50, 58.8f, 1));
  // The last argument scales the reach: 16 units away would miss at 1 but hits at 2.
  EXPECT_EQ(hit(line, 100, 100, 50, 66, 2), ViolinGuideGrab::Whole);
  // A scale that isn't a number must still leave a usable reach; the point is 5 units from the
  // start.
  EXPECT_EQ(hit(line, 100, 100, 10, 55, NAN), ViolinGuideGrab::Start);
  auto ruler = guide(ViolinGuideKind::BowRuler, {0.2f, 0.5f}, {0.6f, 0.1f});
  // The ruler's end is grabbed at the start's height, where it is drawn, not at its stored y of
  // 0.1.
  EXPECT_EQ(hit(ruler, 100, 100, 60, 50, 1), ViolinGuideGrab::End);
  EXPECT_EQ(hit(ruler, 100, 100, 40, 66.9f, 1), ViolinGuideGrab::Whole);
  EXPECT_FALSE(hit(ruler, 100, 100, 40, 67.1f, 1));

  auto span = guide(ViolinGuideKind::Shift, {0.7f, 0.2f}, {0.9f, 0.4f});
  // Moving the whole guide cuts the step down instead of clamping each end, so its length
  // survives. The end at 0.9 has only 0.1 left before the edge, so both ends move by 0.1 rather
  // than 0.5.
  auto m = span.moved(ViolinGuideGrab::Whole, 0.5f, 0);
  EXPECT_NEAR(m.start[0], 0.8f, 1e-6);
  EXPECT_NEAR(m.end[0], 1.0f, 1e-6);
  // A single end is clamped to the page on each axis: 0.9 + 0.5 becomes 1 and 0.4 - 1 becomes 0.
  auto e = span.moved(ViolinGuideGrab::End, 0.5f, -1);
  EXPECT_EQ(e.end, (Vec2{1, 0}));
  // This guide overhangs the page on both sides, so no horizontal step could bring it inside. It
  // stays put in x while y still moves by the full 0.1; each axis is limited separately.
  auto wide = guide(ViolinGuideKind::Shift, {-0.5f, 0.2f}, {1.5f, 0.4f});
  auto w = wide.moved(ViolinGuideGrab::Whole, 0.1f, 0.1f);
  EXPECT_FLOAT_EQ(w.start[0], -0.5f);
  EXPECT_NEAR(w.start[1], 0.3f, 1e-6);
}

TEST(ViolinStamps, BoxesHitsAndChanges) {
  EXPECT_EQ(vs::half_ratio(vs::ViolinSymbol::StringIII), (std::pair{0.5f, 0.5f}));
  EXPECT_EQ(vs::half_ratio(vs::ViolinSymbol::SnapPizz), (std::pair{0.26f, 0.4f}));
  EXPECT_EQ(vs::half_ratio(vs::ViolinSymbol::DownBow), (std::pair{0.32f, 0.30f}));
  EXPECT_EQ(vs::half_ratio(vs::ViolinSymbol::UpBow), (std::pair{0.26f, 0.32f}));
  EXPECT_EQ(vs::half_ratio(vs::ViolinSymbol::HalfPosition), (std::pair{0.778f, 0.198f}));
  // The text symbols' rows live in the ink extents that every stamp kind shares; a text's box is its
  // row there, but for the string numerals, whose circle is larger.
  EXPECT_EQ(shared::stamp_ink::glyph_ratio("violin:III"), (std::pair{0.145f, 0.175f}));
  EXPECT_EQ(shared::stamp_ink::glyph_ratio("violin:I"), (std::pair{0.02f, 0.175f}));
  for (int i = 0; i < 27; ++i) {
    const auto s = static_cast<vs::ViolinSymbol>(i);
    // Symbols that are drawn without text have no row to look up.
    if (vs::symbol_text(s).empty()) continue;
    const auto row = shared::stamp_ink::glyph_ratio("violin:" + std::string(vs::symbol_text(s)));
    ASSERT_TRUE(row) << i;
    if (vs::glyph(s).empty()) {
      EXPECT_EQ(*row, vs::half_ratio(s)) << i;
    }
  }
  // The box is the half ratio times the size: 1.33 * 20 = 26.6 across and 0.22 * 20 = 4.4 up and
  // down. So (126, 104) lies inside, while x = 127 and y = 105 each fall outside on one axis.
  EXPECT_TRUE(vs::hit(vs::ViolinSymbol::SenzaSord, 100, 100, 20, 126, 104));
  EXPECT_FALSE(vs::hit(vs::ViolinSymbol::SenzaSord, 100, 100, 20, 127, 100));
  EXPECT_FALSE(vs::hit(vs::ViolinSymbol::SenzaSord, 100, 100, 20, 100, 105));
  EXPECT_FALSE(vs::hit(vs::ViolinSymbol::SenzaSord, 100, 100, 20, NAN, 100));
  vs::ViolinStampData st;
  st.symbol = vs::ViolinSymbol::Pos3;
  // A stamp may change to a related symbol, here from one position to another, but a change to a
  // string numeral gives an empty result. Choosing the symbol it already has returns the stamp
  // unchanged.
  EXPECT_EQ(st.with_symbol(vs::ViolinSymbol::HalfPosition)->symbol, vs::ViolinSymbol::HalfPosition);
  EXPECT_FALSE(st.with_symbol(vs::ViolinSymbol::StringI));
  EXPECT_EQ(st.with_symbol(vs::ViolinSymbol::Pos3), st);
  st.symbol = vs::ViolinSymbol::Retake;
  // Only a symbol with a counterpart can flip. Down and up bow are each other's, so flipping twice
  // gives back the whole stamp, not just its symbol.
  EXPECT_FALSE(st.flipped());
  st.symbol = vs::ViolinSymbol::DownBow;
  EXPECT_EQ(st.flipped()->flipped(), st);
  EXPECT_EQ(st.flipped()->symbol, vs::ViolinSymbol::UpBow);
}

// Every symbol's drawn text, font factor and half extents, row by row.
TEST(ViolinStamps, EachSymbolsTextFontAndBox) {
  struct Row {
    const char* text;
    float font, hx, hy;
  };
  // Rows follow the enum's numeric values, since the loop casts the index to the symbol. Inserting
  // or reordering a symbol means moving its row and adjusting both loops that count to 27.
  const Row rows[27] = {
      {"", 0, 0.32f, 0.30f},          {"", 0, 0.26f, 0.32f},          {"\U0001D112", 1.0f, 0.093f, 0.153f},
      {"Fr.", 0.6f, 0.3f, 0.215f},    {"Pt.", 0.6f, 0.325f, 0.218f},  {"\u00bd Pos.", 0.55f, 0.778f, 0.198f},
      {"I\u00aa", 0.7f, 0.173f, 0.248f},   {"II\u00aa", 0.7f, 0.26f, 0.248f},  {"III\u00aa", 0.7f, 0.348f, 0.248f},
      {"IV\u00aa", 0.7f, 0.39f, 0.248f},   {"V\u00aa", 0.7f, 0.33f, 0.248f},   {"VI\u00aa", 0.7f, 0.418f, 0.248f},
      {"VII\u00aa", 0.7f, 0.505f, 0.248f}, {"I", 0.5f, 0.5f, 0.5f},            {"II", 0.5f, 0.5f, 0.5f},
      {"III", 0.5f, 0.5f, 0.5f},      {"IV", 0.5f, 0.5f, 0.5f},       {"sul G", 0.55f, 0.558f, 0.22f},
      {"sul D", 0.55f, 0.573f, 0.22f}, {"sul A", 0.55f, 0.57f, 0.22f}, {"sul E", 0.55f, 0.538f, 0.22f},
      {"+", 1.0f, 0.228f, 0.248f},    {"", 0, 0.26f, 0.4f},           {"col legno", 0.55f, 1.08f, 0.268f},
      {"ricochet", 0.55f, 0.965f, 0.22f}, {"con sord.", 0.55f, 1.078f, 0.22f}, {"senza sord.", 0.55f, 1.33f, 0.22f},
  };
  for (int i = 0; i < 27; ++i) {
    const auto s = static_cast<vs::ViolinSymbol>(i);
    EXPECT_EQ(vs::symbol_text(s), rows[i].text) << i;
    // A font factor has meaning only where text is drawn, so the zeros in the rows without text
    // are placeholders and are never compared.
    if (*rows[i].text) {
      EXPECT_FLOAT_EQ(vs::font_factor(s), rows[i].font) << i;
    }
    EXPECT_EQ(vs::half_ratio(s), (std::pair{rows[i].hx, rows[i].hy})) << i;
  }
  // The string numerals' own ink rows, smaller than their circles.
  const std::pair<const char*, std::pair<float, float>> numerals[] = {
      {"violin:I", {0.02f, 0.175f}}, {"violin:II", {0.083f, 0.175f}},
      {"violin:III", {0.145f, 0.175f}}, {"violin:IV", {0.198f, 0.175f}}};
  for (const auto& [key, half] : numerals) EXPECT_EQ(shared::stamp_ink::glyph_ratio(key), half) << key;
}

// Every bow division and contact point: the label above the ruler, the label below it and the
// band's colour.
TEST(BowRuler, EachDivisionAndContactPointHasItsLabelAndColour) {
  const std::pair<BowDivisionPreset, const char*> divisions[] = {
      {BowDivisionPreset::WholeBow, "W.B."}, {BowDivisionPreset::UpperHalf, "U.H."},
      {BowDivisionPreset::LowerHalf, "L.H."}, {BowDivisionPreset::Middle, "M."},
      {BowDivisionPreset::Frog, "Fr."},       {BowDivisionPreset::Point, "Pt."}};
  struct Zone {
    ContactPointZone zone;
    const char* label;
    std::array<std::uint8_t, 4> colour;
  };
  const Zone zones[] = {{ContactPointZone::Tasto, "Tasto", {70, 120, 200, 70}},
                        {ContactPointZone::Ordinario, "Ord.", {150, 150, 150, 50}},
                        {ContactPointZone::Ponticello, "Pont.", {200, 70, 60, 70}}};
  // All 18 pairs are laid out, which shows that the division affects only the upper label here and
  // the contact point only the lower label and the colour.
  for (const auto& [division, above] : divisions)
    for (const Zone& z : zones) {
      auto g = guide(ViolinGuideKind::BowRuler, {0.1f, 0.5f}, {0.5f, 0.5f});
      g.style.division = division;
      g.style.contact_point = z.zone;
      const auto l = layout(g, 100, 100);
      ASSERT_EQ(l.texts.size(), 2u) << above << " " << z.label;
      EXPECT_EQ(l.texts[0].text, above);
      EXPECT_EQ(l.texts[1].text, z.label);
      ASSERT_EQ(l.bands.size(), 1u);
      EXPECT_EQ(l.bands[0].colour, z.colour) << z.label;
    }
}

// A portamento swings by (0.5 w + 2) sin(pi t) sin(2 pi t L / 8) across the line, up the page
// where the swing is positive; its arrow head follows the straight line.
TEST(ShiftLine, PortamentoSwingsAcrossTheStraightLine) {
  auto g = guide(ViolinGuideKind::Shift, {0, 0.5f}, {1, 0.5f});
  g.style.line_style = ShiftLineStyle::Portamento;
  g.width = 2;
  const auto l = layout(g, 100, 100);
  ASSERT_EQ(l.strokes[0].points.size(), 101u);
  const float a = 0.5f * 2 + 2;
  // The samples cover both ends of the swell and its peak. At i = 25, sin(pi / 4) and the wave
  // after 3.125 cycles are both about 0.707, so the swing is 3 * 0.5 = 1.5 and y is 48.5. At i =
  // 50 both are 1, giving the full swing of 3 and y = 47.
  for (int i : {1, 2, 25, 49, 50, 77}) {
    const float t = static_cast<float>(i) / 100;
    const float swing = a * std::sin(3.14159265f * t) * std::sin(2 * 3.14159265f * t * 100 / 8);
    EXPECT_NEAR(l.strokes[0].points[static_cast<std::size_t>(i)][0], 100 * t, 1e-3) << i;
    EXPECT_NEAR(l.strokes[0].points[static_cast<std::size_t>(i)][1], 50 - swing, 1e-3) << i;
  }
  // The head: h = 1.5 w + 5 = 8 back along the line, half of it to either side.
  const std::vector<Vec2> head = {{92, 46}, {100, 50}, {92, 54}};
  ASSERT_EQ(l.strokes[1].points.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(l.strokes[1].points[i][0], head[i][0], 1e-3) << i;
    EXPECT_NEAR(l.strokes[1].points[i][1], head[i][1], 1e-3) << i;
  }
  // The head takes the line's width and stays solid.
  EXPECT_FLOAT_EQ(l.strokes[1].width, 2);
  EXPECT_FALSE(l.strokes[1].dashed);
}

}  // namespace
