// Staves, systems, text tokens, beams, marks and the placement queries of the page scene, on
// small pages drawn as primitives in page points (a 1000 x 1000 page keeps fractions readable).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "score_reader/src/scene/layout.hpp"
#include "score_reader/src/scene/page_scene.hpp"

using namespace score_reader;
using layout::Plumb;
using layout::StaffPt;
using page::PageScene;
using primitives::PagePrimitives;

namespace {

constexpr float W = 1000, H = 1000;

PagePrimitives blank(float w = W, float h = H) {
  PagePrimitives p;
  p.page_size = {w, h};
  return p;
}

// A rule at y from x0 to x1, in points.
void rule(PagePrimitives& p, float y, float x0, float x1) {
  p.hlines.push_back({y / p.page_size.second, x0 / p.page_size.first, x1 / p.page_size.first});
}

// `n` rules `gap` apart starting at `top`, 80% of the page wide.
void staff(PagePrimitives& p, float top, float gap, int n = 5, float x0 = 100, float x1 = 900) {
  for (int k = 0; k < n; ++k) rule(p, top + gap * float(k), x0, x1);
}

primitives::MusicGlyph glyph(const std::string& font, const std::string& name, float x, float y, float size = 20,
                             float width = 8) {
  primitives::MusicGlyph g;
  g.font = font;
  g.name = name;
  g.x = x / W;
  g.y = y / H;
  g.size = size / H;
  g.width = width / W;
  return g;
}

TEST(LineSets, FindsStavesAndTablatureByLineCount) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, int>> sets;  // (top, lines) drawn 7 points apart
    int n;
    std::vector<float> tops;
  };
  const std::vector<Case> cases = {
      {"five rules make a staff", {{100, 5}}, 5, {100}},
      {"five rules are no tablature", {{100, 5}}, 6, {}},
      {"six rules are no staff", {{100, 6}}, 5, {}},
      {"six rules are tablature", {{100, 6}}, 6, {100}},
  };
  for (const auto& c : cases) {
    auto p = blank();
    for (auto [top, lines] : c.sets) staff(p, top, 7, lines);
    auto sets = layout::find_line_sets(p, c.n, W, H);
    ASSERT_EQ(sets.size(), c.tops.size()) << c.what;
    for (std::size_t k = 0; k < sets.size(); ++k) {
      EXPECT_FLOAT_EQ(sets[k].top, c.tops[k]) << c.what;
      EXPECT_FLOAT_EQ(sets[k].space, 7) << c.what;
      EXPECT_EQ(sets[k].lines, c.n) << c.what;
    }
  }
}

TEST(LineSets, SpacingBreakSeparatesCloseStaves) {
  auto p = blank();
  staff(p, 100, 7);
  staff(p, 146, 7);  // 18 points below the first staff's bottom line
  auto sets = layout::find_line_sets(p, 5, W, H);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_FLOAT_EQ(sets[0].bottom, 128);
  EXPECT_FLOAT_EQ(sets[1].top, 146);
  EXPECT_FLOAT_EQ(sets[0].left, 100);
  EXPECT_FLOAT_EQ(sets[0].right, 900);
}

TEST(LineSets, ShortTopRuleIsTrimmedAndNoStaffRemains) {
  auto p = blank();
  rule(p, 100, 100, 500);  // 400 of ink against 800: below 60% of the longest
  for (int k = 1; k < 5; ++k) rule(p, 100 + 7 * float(k), 100, 900);
  EXPECT_TRUE(layout::find_line_sets(p, 5, W, H).empty());
}

TEST(LineSets, PiecesCountBySumOrUnion) {
  // The top line in two overlapping halves: 0.45 + 0.45 of the page summed, 0.8 by union.
  for (bool itext : {false, true}) {
    auto p = blank();
    p.producer = itext ? "iText 2.1.7" : "LilyPond";
    rule(p, 100, 100, 550);
    rule(p, 100, 450, 900);
    rule(p, 100.2f, 100, 200);
    for (int k = 1; k < 5; ++k) rule(p, 100 + 7 * float(k), 100, 900);
    EXPECT_EQ(layout::find_line_sets(p, 5, W, H).size(), 1u) << p.producer;
  }
  // A faint rule below 15% of the page takes no part: four long rules are no staff.
  auto p = blank();
  rule(p, 100, 100, 240);
  for (int k = 1; k < 5; ++k) rule(p, 100 + 7 * float(k), 100, 900);
  EXPECT_TRUE(layout::find_line_sets(p, 5, W, H).empty());
}

TEST(LineSets, SmallStavesBesideNormalOnesAreDropped) {
  auto p = blank();
  staff(p, 100, 2);
  staff(p, 200, 7);
  auto sets = layout::find_line_sets(p, 5, W, H);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_FLOAT_EQ(sets[0].space, 7);
  auto q = blank();
  staff(q, 100, 2);
  staff(q, 200, 2);
  EXPECT_EQ(layout::find_line_sets(q, 5, W, H).size(), 2u);
}

// The last line of a ragged-right page may hold one bar, its lines shorter than the long-rule
// floor (150 points of this page): it is a staff when it is drawn like the page's long ones.
TEST(LineSets, AShortLastLineIsAStaffWhenItMatchesTheLongOnes) {
  struct Case {
    const char* what;
    float gap, x0, x1;  // the short staff at top 300
    bool long_staff;    // a long staff at top 100, 7 points apart, from x 100
    std::vector<float> tops;
  };
  const std::vector<Case> cases = {
      {"one bar under a long line", 7, 100, 220, true, {100, 300}},
      {"no long staff on the page", 7, 100, 220, false, {}},
      {"another line gap", 9, 100, 220, true, {100}},
      {"beginning inside the line (an ossia)", 7, 400, 520, true, {100}},
      {"too short for a clef and a bar", 7, 100, 150, true, {100}},
  };
  for (const auto& c : cases) {
    auto p = blank();
    if (c.long_staff) staff(p, 100, 7);
    staff(p, 300, c.gap, 5, c.x0, c.x1);
    // Ledger lines of the short staff's notes, 7 points apart, never make a staff of their own.
    for (int k = 1; k <= 5; ++k) rule(p, 300 + 4 * c.gap + 7 * float(k), 180, 195);
    const auto sets = layout::find_line_sets(p, 5, W, H);
    ASSERT_EQ(sets.size(), c.tops.size()) << c.what;
    for (std::size_t k = 0; k < sets.size(); ++k) EXPECT_FLOAT_EQ(sets[k].top, c.tops[k]) << c.what;
  }
  // Two short staves of one system, 18 points apart, are both found, after the long one.
  auto p = blank();
  staff(p, 100, 7);
  staff(p, 300, 7, 5, 100, 220);
  staff(p, 346, 7, 5, 100, 220);
  const auto sets = layout::find_line_sets(p, 5, W, H);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_FLOAT_EQ(sets[1].top, 300);
  EXPECT_FLOAT_EQ(sets[2].top, 346);
  EXPECT_FLOAT_EQ(sets[2].right, 220);
}

TEST(LineSets, MaestroAllowsNarrowerGaps) {
  auto p = blank();
  staff(p, 100, 1.9f);
  EXPECT_TRUE(layout::find_line_sets(p, 5, W, H).empty());
  p.glyphs.push_back(glyph("ABCDEF+Maestro", "x", 50, 50));
  auto sets = layout::find_line_sets(p, 5, W, H);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_NEAR(sets[0].space, 1.9f, 1e-4);
}

TEST(PlumbLines, JoinByMode) {
  const std::vector<Plumb> touching = {{50, 10.3f, 20}, {50, 0, 10}};
  const std::vector<Plumb> overlapping = {{50, 0, 10}, {50.1f, 5, 20}};
  for (bool over : {false, true})
    for (bool tight : {false, true}) {
      auto j = layout::join_plumb_lines(touching, over, tight);
      ASSERT_EQ(j.size(), 1u);
      EXPECT_EQ(j[0], (Plumb{50, 0, 20}));
      EXPECT_EQ(layout::join_plumb_lines(overlapping, over, tight).size(), over ? 1u : 2u);
    }
  // Slightly overlapping pieces join loosely but not tightly.
  const std::vector<Plumb> nearly = {{50, 0, 10}, {50, 9.7f, 20}};
  EXPECT_EQ(layout::join_plumb_lines(nearly, false, false).size(), 1u);
  EXPECT_EQ(layout::join_plumb_lines(nearly, false, true).size(), 2u);
}

TEST(Systems, BarLinesJoinNeighbouringStaves) {
  const std::vector<StaffPt> staves = {
      {100, 128, 100, 900, 7, 5}, {160, 188, 100, 900, 7, 5}, {260, 288, 100, 900, 7, 5}};
  EXPECT_EQ(layout::systems_of(staves, {}), (std::vector<uint32_t>{0, 1, 2}));
  const std::vector<Plumb> bar = {{100, 100, 188}};
  EXPECT_EQ(layout::systems_of(staves, bar), (std::vector<uint32_t>{0, 0, 1}));
  EXPECT_FALSE(layout::qt_sibelius_solo("Sibelius 7 (Qt 4.8)", staves, bar));
  EXPECT_TRUE(layout::qt_sibelius_solo("Sibelius 7 (Qt 4.8)", staves, {}));
  EXPECT_FALSE(layout::qt_sibelius_solo("Finale", staves, {}));
}

TEST(OneLineStaves, PercussionLinesBesideTheirClef) {
  auto p = blank();
  p.producer = "MuseScore 3.6.2";
  staff(p, 100, 7);
  rule(p, 300, 100, 900);
  auto clef = glyph("Leland", "unpitchedPercussionClef1", 110, 300, 28);
  clef.unicode = 0xE069;
  p.glyphs.push_back(clef);
  auto scene = PageScene::build(p);
  ASSERT_EQ(scene.staves.size(), 2u);
  EXPECT_EQ(scene.staves[1].lines, 1);
  EXPECT_FLOAT_EQ(scene.staves[1].space, 7);
  EXPECT_FLOAT_EQ(scene.staves[1].top, 286);
  // A line inside a five-line staff's band makes no staff of its own.
  auto inside = p;
  rule(inside, 140, 100, 900);
  inside.glyphs[0].y = 140 / H;
  EXPECT_EQ(PageScene::build(inside).staves.size(), 1u);
  p.producer = "LilyPond";
  EXPECT_EQ(PageScene::build(p).staves.size(), 1u);
}

TEST(SceneTokens, WordsTakeTheirShareOfTheRun) {
  auto p = blank();
  auto run = [&](const std::string& text, float x0, float x1) {
    p.texts.push_back({text, x0 / W, 50 / H, x1 / W, 62 / H, 12 / H});
  };
  run("  Allegro  ", 100, 200);
  run("ab cd", 100, 150);
  run("a   b", 100, 150);
  run(" \t ", 100, 150);
  p.text_italic = {true};
  auto scene = PageScene::build(p);
  ASSERT_EQ(scene.tokens.size(), 5u);
  const auto& t = scene.tokens;
  EXPECT_EQ(t[0].text, "Allegro");
  EXPECT_TRUE(t[0].whole);
  EXPECT_TRUE(t[0].italic);
  EXPECT_FLOAT_EQ(t[0].x0, 100);
  EXPECT_FLOAT_EQ(t[0].x1, 200);
  EXPECT_FLOAT_EQ(t[0].baseline, 62 - 0.2f * 12);
  EXPECT_EQ(t[1].text, "ab");
  EXPECT_FALSE(t[1].whole);
  EXPECT_FALSE(t[1].italic);  // beyond the italic list
  EXPECT_FLOAT_EQ(t[1].x0, 100);
  EXPECT_FLOAT_EQ(t[1].x1, 120);
  EXPECT_FLOAT_EQ(t[2].x0, 130);
  EXPECT_FLOAT_EQ(t[2].x1, 150);
  // A word stands where its characters stand, whatever the run of blanks before it.
  EXPECT_FLOAT_EQ(t[3].x1, 110);
  EXPECT_EQ(t[4].text, "b");
  EXPECT_FLOAT_EQ(t[4].x0, 140);
  EXPECT_FLOAT_EQ(t[4].x1, 150);
}

TEST(SceneTokens, LettersAndDigitsDrawnAsGlyphs) {
  auto p = blank();
  auto add = [&](const std::string& font, uint32_t c) {
    auto g = glyph(font, "x", 300, 400, 20, 10);
    g.unicode = c;
    p.glyphs.push_back(g);
  };
  add("Emmentaler-20", '4');
  add("Bravura", '4');
  add("Bravura", 0x266F);
  add("Bravura", primitives::MusicGlyph{}.unicode);
  add("Bravura", 'f');
  auto scene = PageScene::build(p);
  ASSERT_EQ(scene.tokens.size(), 3u);
  EXPECT_EQ(scene.tokens[0].glyph, 0u);
  EXPECT_FLOAT_EQ(scene.tokens[0].top, 390);
  EXPECT_NEAR(scene.tokens[0].size, 13.89f, 0.01f);
  EXPECT_FLOAT_EQ(scene.tokens[1].top, 385);
  EXPECT_FLOAT_EQ(scene.tokens[1].size, 20);
  EXPECT_EQ(scene.tokens[2].text, "f");
  EXPECT_EQ(scene.tokens[2].glyph, 4u);
  EXPECT_FLOAT_EQ(scene.tokens[2].x1, 310);
  EXPECT_EQ(scene.marks.size(), 5u);
}

TEST(SceneBeams, ShapeAndSizeLimits) {
  auto quad = [](float x0, float x1, float y, float thick, float skew = 0) {
    return primitives::Quad{
        {{x0 / W, y / H}, {(x0 + skew) / W, (y + thick) / H}, {x1 / W, y / H}, {x1 / W, (y + thick) / H}}};
  };
  struct Case {
    primitives::Quad q;
    bool beam;
  };
  const std::vector<Case> cases = {
      {quad(100, 130, 50, 2, 0.6f), false}, {quad(100, 130, 50, 2, 0.5f), true}, {quad(100, 130, 50, 0.8f), false},
      {quad(100, 130, 50, 1.2f), true},     {quad(100, 102.5f, 50, 1.2f), true}, {quad(100, 101.9f, 50, 1.2f), false},
      {quad(100, 102.5f, 50, 2.4f), false}, {quad(100, 130, 50, 6), true},       {quad(100, 130, 50, 9.7f), true},
      {quad(100, 130, 50, 9.9f), false},
  };
  for (std::size_t k = 0; k < cases.size(); ++k)
    EXPECT_EQ(page::beam_of(cases[k].q, W, H).has_value(), cases[k].beam) << k;
  // 12 points is the thickest beam of a 1224 x 1584 page.
  primitives::Quad thick = {{{0.1f, 0.1f}, {0.1f, 0.1f + 12 / 1584.f}, {0.2f, 0.1f}, {0.2f, 0.1f + 12 / 1584.f}}};
  EXPECT_TRUE(page::beam_of(thick, 1224, 1584));
  EXPECT_FALSE(page::beam_of(thick, 612, 1584));
}

TEST(SceneBeams, FlatDashesOnAStaffAreNotBeams) {
  auto p = blank();
  staff(p, 100, 10);
  auto flat = [&](float x0, float len, float y) {
    const float t = 1.5f;
    p.beams.push_back(
        {{{x0 / W, y / H}, {x0 / W, (y + t) / H}, {(x0 + len) / W, y / H}, {(x0 + len) / W, (y + t) / H}}});
  };
  flat(300, 20, 120);  // 2 spaces, 0.15 thick: a dash
  flat(300, 35, 120);  // 3.5 spaces: a beam
  flat(300, 20, 500);  // far from every staff
  auto scene = PageScene::build(p);
  ASSERT_EQ(scene.beams.size(), 2u);
  EXPECT_FLOAT_EQ(scene.beams[0].x1, 335);
  EXPECT_FLOAT_EQ(scene.beams[1].y0, 500.75f);
}

TEST(SceneEmpty, NoStavesLeavesMarksWithoutStaff) {
  auto p = blank();
  p.glyphs.push_back(glyph("Emmentaler-20", "noteheads.s2", 300, 300));
  auto scene = PageScene::build(p);
  EXPECT_TRUE(scene.staves.empty());
  EXPECT_TRUE(scene.tab_sets.empty());
  ASSERT_EQ(scene.marks.size(), 1u);
  EXPECT_FALSE(scene.marks[0].staff);
}

class Queries : public ::testing::Test {
 protected:
  // Two staves with space 10: 100..140 and 200..240.
  void SetUp() override {
    p = blank();
    staff(p, 100, 10);
    staff(p, 200, 10);
  }
  PageScene scene() { return PageScene::build(p); }
  void head(float x, float y) { p.glyphs.push_back(glyph("Emmentaler-20", "noteheads.s2", x - 4, y)); }
  PagePrimitives p;
};

TEST_F(Queries, StaffNearPrefersTheNearerBand) {
  auto s = scene();
  EXPECT_EQ(s.staff_near(500, 160, 6, 0, 0), 0u);
  EXPECT_EQ(s.staff_near(500, 185, 6, 0, 0), 1u);
  EXPECT_EQ(s.staff_near(500, 170, 6, 0, 0), 0u);      // equal distance: the earlier staff
  EXPECT_FALSE(s.staff_near(500, 100 - 60, 6, 0, 0));  // exactly on the margin
  EXPECT_FALSE(s.staff_near(950, 120, 1, 0, 2));
  EXPECT_EQ(s.staff_near(950, 120, 1, 0, 6), 0u);
}

TEST_F(Queries, LedgersNearTheStaff) {
  EXPECT_TRUE(scene().ledger_toward(0, 500, 145));
  rule(p, 150, 490, 510);  // a short rule further down leads away
  EXPECT_FALSE(scene().ledger_toward(0, 500, 145));
}

TEST_F(Queries, FarNotesNeedEveryLedger) {
  auto far = blank();
  staff(far, 100, 10);
  for (int k = 1; k <= 9; ++k) rule(far, 140 + 10 * float(k), 490, 510);
  EXPECT_TRUE(PageScene::build(far).ledger_toward(0, 500, 230));
  far.hlines.erase(far.hlines.begin() + 5 + 3);  // the fourth ledger
  EXPECT_FALSE(PageScene::build(far).ledger_toward(0, 500, 230));
  auto very = blank();
  staff(very, 100, 10);
  for (int k = 1; k <= 14; ++k) rule(very, 140 + 10 * float(k), 490, 510);
  EXPECT_FALSE(PageScene::build(very).ledger_toward(0, 500, 270));
}

TEST_F(Queries, MiddleDistanceNeedsTheFirstLedger) {
  auto one = blank();
  staff(one, 100, 10);
  EXPECT_FALSE(PageScene::build(one).ledger_toward(0, 500, 170));
  rule(one, 150, 490, 510);
  rule(one, 160, 490, 510);
  EXPECT_TRUE(PageScene::build(one).ledger_toward(0, 500, 170));
}

TEST_F(Queries, HeadBetweenStavesGoesToTheStaffItsLedgersLeadFrom) {
  // Five spaces below staff 0's bottom (190) and one above staff 1 (200) with no ledgers: the
  // head at 185 sits 4.5 spaces under staff 0 and 1.5 above staff 1.
  rule(p, 190, 490, 510);
  head(500, 185);
  auto s = scene();
  ASSERT_EQ(s.marks.size(), 1u);
  EXPECT_EQ(s.marks[0].staff, 1u);
  EXPECT_EQ(s.ledgered_staff(0, 500, 185), 1u);
}

TEST_F(Queries, OneLineStaff) {
  PageScene s = scene();
  s.staves = {{90, 110, 100, 900, 5, 1}};
  EXPECT_TRUE(s.ledger_toward(0, 500, 105));
  EXPECT_FALSE(s.ledger_toward(0, 500, 108));
}

TEST_F(Queries, TrebleClefOverAndClearOfStaff) {
  p.glyphs.push_back(glyph("Emmentaler-20", "clefs.G", 110, 130, 40, 20));
  auto s = scene();
  EXPECT_EQ(s.treble_clef_over(120, 160), 0u);
  EXPECT_FALSE(s.treble_clef_over(120, 90));   // above the staff
  EXPECT_FALSE(s.treble_clef_over(120, 180));  // more than 3.5 spaces below
  auto [clear, staff_index] = s.clear_of_staff(300, 130, 400, 130, 350, 150, 10);
  EXPECT_TRUE(clear);
  EXPECT_EQ(staff_index, 0u);
  EXPECT_FALSE(s.clear_of_staff(300, 130, 400, 130, 350, 170, 10).first);
  EXPECT_FALSE(s.clear_of_staff(300, 500, 400, 500, 350, 520, 10).second);
}

}  // namespace

namespace {

// A vertical rule from y0 to y1 at x, in points.
void plumb(PagePrimitives& p, float x, float y0, float y1) { p.vlines.push_back({x / W, y0 / H, y1 / H}); }

class Stems : public Queries {
 protected:
  std::size_t add(const std::string& name, float x, float y, float width = 8) {
    p.glyphs.push_back(glyph("Emmentaler-20", name, x, y, 20, width));
    return p.glyphs.size() - 1;
  }
};

TEST_F(Stems, HeadFarFromStavesJoinsTheHeadOnItsStem) {
  // A chord whose upper head is on staff 0 and whose lower head hangs 9 spaces below it on the
  // same stem, too far for staff_near and with no ledgers of its own.
  auto upper = add("noteheads.s2", 500, 120);
  plumb(p, 508, 90, 120);
  auto s = scene();
  EXPECT_EQ(s.marks[upper].staff, 0u);
  auto q = blank();
  staff(q, 100, 10);
  q.glyphs.push_back(glyph("Emmentaler-20", "noteheads.s2", 500, 120));
  q.glyphs.push_back(glyph("Emmentaler-20", "noteheads.s2", 500, 215));
  q.vlines.push_back({508 / W, 120 / H, 215 / H});
  auto chord = PageScene::build(q);
  EXPECT_EQ(chord.marks[1].staff, 0u);
  EXPECT_TRUE(chord.marks[0].symbol.is(symbols::SymbolKind::Head));
}

TEST_F(Stems, SplitChordHeadsAreLost) {
  // One stem from a head of staff 0 to a head 16 spaces lower that no staff claims.
  auto q = blank();
  staff(q, 100, 10);
  q.glyphs.push_back(glyph("Emmentaler-20", "noteheads.s2", 500, 120));
  q.glyphs.push_back(glyph("Emmentaler-20", "noteheads.s2", 500, 300));
  q.vlines.push_back({508 / W, 120 / H, 300 / H});
  auto s = PageScene::build(q);
  EXPECT_TRUE(s.marks[0].symbol.is(symbols::SymbolKind::LostHead));
  EXPECT_EQ(s.marks[0].staff, 0u);
  EXPECT_TRUE(s.marks[1].symbol.is(symbols::SymbolKind::LostHead));
  EXPECT_EQ(s.marks[1].staff, 0u);
}

TEST_F(Stems, DotsAndAccidentalsFollowTheirHead) {
  // A head of staff 1 drawn high above it on ledgers, with a dot right of it and a sharp left.
  for (float y : {190.f}) rule(p, y, 496, 512);
  auto h = add("noteheads.s2", 500, 185);
  auto dot = add("dots.dot", 512, 185, 3);
  auto sharp = add("accidentals.sharp", 490, 185, 6);
  auto s = scene();
  EXPECT_EQ(s.marks[h].staff, 1u);
  EXPECT_EQ(s.marks[dot].staff, 1u);
  EXPECT_EQ(s.marks[sharp].staff, 1u);
}

TEST_F(Stems, StemsUnderABeam) {
  // Three stems hanging from a beam at y 60 over a staff, and a rule far away.
  const page::Beam beam{300, 60, 340, 60, 2};
  p.beams.push_back({{{300 / W, 59 / H}, {300 / W, 61 / H}, {340 / W, 59 / H}, {340 / W, 61 / H}}});
  for (float x : {300.f, 320.f, 340.f}) plumb(p, x, 60, 100);
  plumb(p, 320.2f, 60, 100);  // a second rule on one stem counts once
  plumb(p, 600, 60, 100);
  auto s = scene();
  EXPECT_EQ(s.stems_under(beam, 320, 50, 10), (std::vector<float>{300, 320, 340}));
  EXPECT_TRUE(s.stems_under(beam, 320, 120, 10).empty());  // the number stands below: rising stems only
  // A second beam over two of the stems: the number does not belong to one group.
  p.beams.push_back({{{300 / W, 69 / H}, {300 / W, 71 / H}, {320 / W, 69 / H}, {320 / W, 71 / H}}});
  EXPECT_TRUE(scene().stems_under(beam, 320, 50, 10).empty());
}

}  // namespace

namespace {

TEST(VoltaLabels, Passes) {
  using P = std::vector<uint8_t>;
  const std::vector<std::pair<std::string, std::optional<P>>> cases = {
      {"1.", P{1}},
      {"2", P{2}},
      {"1.-3.", P{1, 2, 3}},
      {"1,2.", P{1, 2}},
      {"1.\xE2\x80\x93"
       "3.",
       P{1, 2, 3}},
      {"3,1,1", P{1, 3}},
      {"1.2.", P{1, 2}},  // a full stop before a digit separates two passes
      {"1.2.3.", P{1, 2, 3}},
      {"10.", std::nullopt},
      {"1.,,2.", P{1, 2}},
      {".1", std::nullopt},
      {"0.", std::nullopt},
      {"3-1", std::nullopt},
      {"1-10", std::nullopt},
      {"1a", std::nullopt},
      {"", std::nullopt},
      {"1,-", std::nullopt},
      {"300", std::nullopt},
  };
  for (const auto& [label, want] : cases) EXPECT_EQ(form::volta_passes(label), want) << label;
}

TEST(Voltas, HookLabelAndBracket) {
  auto p = blank();
  staff(p, 100, 10);
  // A hook 2 spaces long ending 3 spaces above the staff, its bracket line, a "1." label beside
  // it, and a closing hook at the bracket's end.
  plumb(p, 300, 50, 70);
  rule(p, 50, 300, 400);
  plumb(p, 400, 50, 70);
  p.texts.push_back({"1.", 303 / W, 55 / H, 315 / W, 66 / H, 10 / H});
  auto s = PageScene::build(p);
  ASSERT_EQ(s.voltas.size(), 1u);
  EXPECT_EQ(s.voltas[0].passes, (std::vector<uint8_t>{1}));
  EXPECT_FLOAT_EQ(s.voltas[0].x0, 300);
  EXPECT_FLOAT_EQ(s.voltas[0].x1, 400);
  EXPECT_TRUE(s.voltas[0].closed);
  // A label that is no ending's makes no volta.
  p.texts[0].text = "rit.";
  EXPECT_TRUE(PageScene::build(p).voltas.empty());
}

}  // namespace

namespace {

TEST(Ottavas, Words) {
  using page::Direction;
  const std::vector<std::pair<std::string, Direction>> cases = {
      {"va", Direction::Up},    {"VA.", Direction::Up},   {"alta", Direction::Up},     {"va alta", Direction::Up},
      {"ma)", Direction::Up},   {"vb", Direction::Down},  {"bassa", Direction::Down},  {"va bassa", Direction::Down},
      {"mb.", Direction::Down}, {"", Direction::Unknown}, {"vva", Direction::Unknown}, {"loco", Direction::Unknown},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(page::ottava_word(text), want) << text;
}

TEST(Ottavas, NumberLineAndHookPickTheStaffAndShift) {
  struct Case {
    const char* text;
    float hook_from, hook_to;  // the end hook, relative to the line
    std::optional<int8_t> shift;
    std::size_t staff;
  };
  // The line at y 160, between staff 0 (100..140) and staff 1 (200..240).
  const std::vector<Case> cases = {
      {"8va", 0, 10, 1, 1},    // a known word: up, the staff below the line
      {"15mb", 0, 10, -2, 0},  // down: the staff above the line
      {"8", 0, 10, 1, 1},      // the hook hangs down: up
      {"8", -10, 0, -1, 0},    // the hook rises: down
  };
  for (const auto& c : cases) {
    auto p = blank();
    staff(p, 100, 10);
    staff(p, 200, 10);
    p.texts.push_back({c.text, 300 / W, 152 / H, 320 / W, 164 / H, 10 / H});
    rule(p, 160, 322, 400);
    plumb(p, 400, 160 + c.hook_from, 160 + c.hook_to);
    auto s = PageScene::build(p);
    ASSERT_EQ(s.ottavas.size(), 1u) << c.text;
    EXPECT_EQ(s.ottavas[0].shift, c.shift) << c.text;
    EXPECT_EQ(s.ottavas[0].staff, c.staff) << c.text;
    EXPECT_FLOAT_EQ(s.ottavas[0].x1, 400) << c.text;
  }
}

}  // namespace

namespace {

TEST(Tuplets, Labels) {
  using page::tuplets::Label;
  const std::vector<std::pair<std::string, std::optional<Label>>> cases = {
      {"3", Label{3, true, 2}},     {"5", Label{5, true, 4}},      {"6", Label{6, true, 4}},
      {"7", Label{7, false, 0}},    {"2", Label{2, false, 0}},     {"3:2", Label{3, true, 2}},
      {"+7:+4", Label{7, true, 4}}, {"255", Label{255, false, 0}}, {"1", std::nullopt},
      {"03", std::nullopt},         {"3:0", std::nullopt},         {"3:", std::nullopt},
      {":2", std::nullopt},         {"+", std::nullopt},           {"-3", std::nullopt},
      {"256", std::nullopt},        {"3a", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(page::tuplets::tuplet_label(text), want) << text;
}

TEST(Tuplets, NumberOverThreeStemsOfABeam) {
  auto p = blank();
  staff(p, 100, 10);
  // A beam at y 60 over three stems, and a "3" above it; the same over six stems is no triplet
  // of the beam unless the number stands between stems.
  p.beams.push_back({{{300 / W, 59 / H}, {300 / W, 61 / H}, {340 / W, 59 / H}, {340 / W, 61 / H}}});
  for (float x : {300.f, 320.f, 340.f}) plumb(p, x, 60, 120);
  p.texts.push_back({"3", 317 / W, 40 / H, 323 / W, 50 / H, 10 / H});
  auto s = PageScene::build(p);
  ASSERT_EQ(s.tuplets.size(), 1u);
  EXPECT_EQ(s.tuplets[0].beam, 0u);
  EXPECT_TRUE(s.tuplets[0].above);
  EXPECT_EQ(s.tuplets[0].staff, 0u);
  EXPECT_FLOAT_EQ(s.tuplets[0].from, 300);
  EXPECT_FLOAT_EQ(s.tuplets[0].to, 340);
  // Beside the text "3", a number found as a shape would be a second number on the beam.
  EXPECT_FALSE(s.tuplet_for_shape(3, {317, 40, 323, 50}));
  // Without it, the shape goes the same way as the text did; a 1 is no tuplet number.
  auto shapes = p;
  shapes.texts.clear();
  auto bare = PageScene::build(shapes);
  auto t = bare.tuplet_for_shape(3, {317, 40, 323, 50});
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->beam, 0u);
  EXPECT_FALSE(bare.tuplet_for_shape(1, {317, 40, 323, 50}));
  // A ringed number is a string number, not a tuplet.
  p.enclosures.push_back({314 / W, 37 / H, 326 / W, 49 / H});
  EXPECT_TRUE(PageScene::build(p).tuplets.empty());
}

}  // namespace

namespace {

// A "3" in Bravura's tuplet digits, centred at x with its baseline at y.
primitives::MusicGlyph tuplet_three(float cx, float y) { return glyph("Bravura", "tuplet3", cx - 4, y); }

TEST(Tuplets, OneDigitOverEachGroupOfSixStems) {
  auto p = blank();
  staff(p, 100, 10);
  p.beams.push_back({{{300 / W, 59 / H}, {300 / W, 61 / H}, {400 / W, 59 / H}, {400 / W, 61 / H}}});
  for (float x : {300.f, 320.f, 340.f, 360.f, 380.f, 400.f}) plumb(p, x, 60, 120);
  p.glyphs.push_back(tuplet_three(320, 50));
  p.glyphs.push_back(tuplet_three(380, 50));
  auto s = PageScene::build(p);
  ASSERT_EQ(s.tuplets.size(), 2u);
  // Each number covers its own three stems, half a stem gap beyond them.
  EXPECT_EQ(s.tuplets[0].beam, 0u);
  EXPECT_FLOAT_EQ(s.tuplets[0].from, 290);
  EXPECT_FLOAT_EQ(s.tuplets[0].to, 350);
  EXPECT_FLOAT_EQ(s.tuplets[1].from, 350);
  EXPECT_FLOAT_EQ(s.tuplets[1].to, 410);
  EXPECT_TRUE(s.tuplets[1].above);
  // A group without its own number: neither number is read as the group's.
  p.glyphs.pop_back();
  EXPECT_TRUE(PageScene::build(p).tuplets.empty());
}

TEST(Tuplets, ThreeEvenNotesWithoutABeam) {
  struct Case {
    const char* what;
    std::vector<float> heads;  // centre x of black heads on the staff
    bool found;
  };
  const std::vector<Case> cases = {
      {"three heads 3 spaces apart", {300, 330, 360}, true},
      {"uneven heads", {300, 320, 352}, false},
      {"heads too close", {300, 312, 324}, false},
  };
  for (const Case& c : cases) {
    auto p = blank();
    staff(p, 100, 10);
    for (float x : c.heads) p.glyphs.push_back(glyph("Bravura", "noteheadBlack", x - 6, 120, 40, 12));
    const float mid = (c.heads.front() + c.heads.back()) / 2;
    p.glyphs.push_back(tuplet_three(mid, 80));
    auto s = PageScene::build(p);
    ASSERT_EQ(s.tuplets.size(), c.found ? 1u : 0u) << c.what;
    if (!c.found) continue;
    const auto& t = s.tuplets[0];
    EXPECT_FALSE(t.beam) << c.what;
    EXPECT_NEAR(t.from, c.heads.front() - 6, 1e-3) << c.what;
    EXPECT_NEAR(t.to, c.heads.back() + 6, 1e-3) << c.what;
    EXPECT_TRUE(t.above) << c.what;
    EXPECT_EQ(t.staff, 0u) << c.what;
  }
}

}  // namespace

namespace {

TEST(Tuplets, TripletBeginningWithARest) {
  auto p = blank();
  staff(p, 100, 10);
  // A beamed pair at 320 and 340 after an eighth rest centred at 300, a "3" over the middle.
  p.beams.push_back({{{320 / W, 59 / H}, {320 / W, 61 / H}, {340 / W, 59 / H}, {340 / W, 61 / H}}});
  for (float x : {320.f, 340.f}) plumb(p, x, 60, 120);
  auto rest = [](uint32_t code_point) {
    auto g = glyph("Bravura", "", 296, 120, 40, 8);
    g.name.reset();
    g.unicode = code_point;
    return g;
  };
  p.glyphs.push_back(rest(0xE4E6));  // the eighth rest
  p.glyphs.push_back(tuplet_three(320, 50));
  auto s = PageScene::build(p);
  ASSERT_EQ(s.tuplets.size(), 1u);
  EXPECT_FALSE(s.tuplets[0].beam);
  EXPECT_NEAR(s.tuplets[0].from, 294, 1e-3);
  EXPECT_NEAR(s.tuplets[0].to, 342, 1e-3);
  EXPECT_TRUE(s.tuplets[0].above);
  // A sixteenth rest does not begin a triplet of a single beam.
  p.glyphs[0] = rest(0xE4E7);
  EXPECT_TRUE(PageScene::build(p).tuplets.empty());
}

TEST(Tuplets, TripletBeamedOverTheRestInItsMiddle) {
  auto rest = [](float cx) {
    auto g = glyph("Bravura", "", cx - 4, 120, 40, 8);
    g.name.reset();
    g.unicode = 0xE4E6;  // the eighth rest
    return g;
  };
  struct Case {
    const char* what;
    std::vector<float> rests;  // centre x of eighth rests on the staff
    bool found;
  };
  const std::vector<Case> cases = {
      {"a rest between the two stems", {320}, true},
      {"no rest", {}, false},
      {"the rest at a stem", {341}, false},
      {"the rest right of the beam", {360}, false},
      {"two rests between the stems", {313, 327}, false},
  };
  for (const Case& c : cases) {
    auto p = blank();
    staff(p, 100, 10);
    // A beam from 300 to 340 over two stems, a "3" over its middle.
    p.beams.push_back({{{300 / W, 59 / H}, {300 / W, 61 / H}, {340 / W, 59 / H}, {340 / W, 61 / H}}});
    for (float x : {300.f, 340.f}) plumb(p, x, 60, 120);
    for (float x : c.rests) p.glyphs.push_back(rest(x));
    p.glyphs.push_back(tuplet_three(320, 50));
    auto s = PageScene::build(p);
    ASSERT_EQ(s.tuplets.size(), c.found ? 1u : 0u) << c.what;
    if (!c.found) continue;
    EXPECT_EQ(s.tuplets[0].beam, 0u) << c.what;
    EXPECT_FLOAT_EQ(s.tuplets[0].from, 300) << c.what;
    EXPECT_FLOAT_EQ(s.tuplets[0].to, 340) << c.what;
  }
}

}  // namespace

namespace {

TEST(Tuplets, ItalicNumberOverTheStemsOfABeamBelowIt) {
  // Three stems rise from a beam at y 90 to y 60; an italic "3" stands a space above their tops.
  auto make = [](float first_top, bool italic) {
    auto p = blank();
    staff(p, 100, 10);
    p.beams.push_back({{{300 / W, 89 / H}, {300 / W, 91 / H}, {340 / W, 89 / H}, {340 / W, 91 / H}}});
    plumb(p, 300, first_top, 90);
    for (float x : {320.f, 340.f}) plumb(p, x, 60, 90);
    p.texts.push_back({"3", 317 / W, 45 / H, 323 / W, 55 / H, 10 / H});
    p.text_italic.push_back(italic);
    p.text_unmapped.push_back(false);
    p.word_spans.push_back({});
    return PageScene::build(p);
  };
  auto s = make(60, true);
  ASSERT_EQ(s.tuplets.size(), 1u);
  EXPECT_EQ(s.tuplets[0].beam, 0u);
  EXPECT_TRUE(s.tuplets[0].above);
  // A stem reaching past the number, or an upright number, is not read this way.
  EXPECT_TRUE(make(40, true).tuplets.empty());
  EXPECT_TRUE(make(60, false).tuplets.empty());
}

TEST(Tuplets, ItalicTwosAndFoursOfCompoundMeters) {
  // Two stems 20 apart under a short beam, or four under a long one, with the number above:
  // set in italics it is a duplet or quadruplet in the time of 3; upright it is a fingering.
  auto make = [](const char* text, int stems, bool italic) {
    auto p = blank();
    staff(p, 100, 10);
    const float x1 = 300 + 20.f * float(stems - 1);
    p.beams.push_back({{{300 / W, 59 / H}, {300 / W, 61 / H}, {x1 / W, 59 / H}, {x1 / W, 61 / H}}});
    for (int k = 0; k < stems; ++k) plumb(p, 300 + 20.f * float(k), 60, 120);
    const float mid = (300 + x1) / 2;
    p.texts.push_back({text, (mid - 3) / W, 40 / H, (mid + 3) / W, 50 / H, 10 / H});
    p.text_italic.push_back(italic);
    p.text_unmapped.push_back(false);
    p.word_spans.push_back({});
    return PageScene::build(p);
  };
  for (auto [text, stems] : {std::pair{"2", 2}, std::pair{"4", 4}}) {
    auto s = make(text, stems, true);
    ASSERT_EQ(s.tuplets.size(), 1u) << text;
    EXPECT_EQ(s.tuplets[0].beam, 0u) << text;
    EXPECT_TRUE(s.tuplets[0].known) << text;
    EXPECT_EQ(s.tuplets[0].normal, 3u) << text;
    EXPECT_TRUE(make(text, stems, false).tuplets.empty()) << text;
  }
}

}  // namespace

namespace {

TEST(Tuplets, TickedBracketOfOpusEngravings) {
  // Opus heads on the staff; a "3" above it between two ticks hanging from its line.
  auto make = [](const std::string& head_font, float right_tick) {
    auto p = blank();
    staff(p, 100, 10);
    auto head = glyph(head_font, "", 314, 120, 40, 12);
    head.name.reset();
    head.unicode = 0x153;  // the layout's black head
    p.glyphs.push_back(head);
    plumb(p, 290, 80, 90);
    plumb(p, right_tick, 80, 90);
    p.glyphs.push_back(tuplet_three(320, 85));
    return PageScene::build(p);
  };
  auto s = make("OpusStd", 350);
  ASSERT_EQ(s.tuplets.size(), 1u);
  EXPECT_FALSE(s.tuplets[0].beam);
  EXPECT_FLOAT_EQ(s.tuplets[0].from, 290);
  EXPECT_FLOAT_EQ(s.tuplets[0].to, 350);
  EXPECT_TRUE(s.tuplets[0].above);
  // Ticks off centre, or heads of another engraver, make no bracket.
  EXPECT_TRUE(make("OpusStd", 370).tuplets.empty());
  EXPECT_TRUE(make("Maestro", 350).tuplets.empty());
}

}  // namespace

namespace {

TEST(Tuplets, SoloPartTripletOverABeamWithATickedThreeBeyondIt) {
  // A lone staff of a solo part; a "3" over a beam without stems, and right of the beam another
  // "3" between two short ticks.
  struct Case {
    const char* what;
    const char* producer;
    float number_y;  // 45: near the staff; 25: seven and a half spaces above it
    int ticks;
    bool found;
  };
  const Case cases[] = {
      {"near, solo", "Sibelius 7 (Qt 4.8)", 45, 2, true},   {"far, solo", "Sibelius 7 (Qt 4.8)", 25, 2, true},
      {"one tick", "Sibelius 7 (Qt 4.8)", 45, 1, false},    {"near, not a solo part", "Sibelius 7", 45, 2, false},
      {"far, not a solo part", "Sibelius 7", 25, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = blank();
    p.producer = c.producer;
    staff(p, 100, 10);
    p.beams.push_back({{{300 / W, 59 / H}, {300 / W, 61 / H}, {340 / W, 59 / H}, {340 / W, 61 / H}}});
    p.texts.push_back({"3", 317 / W, (c.number_y - 5) / H, 323 / W, (c.number_y + 5) / H, 10 / H});
    p.texts.push_back({"3", 357 / W, (c.number_y - 5) / H, 363 / W, (c.number_y + 5) / H, 10 / H});
    plumb(p, 352, c.number_y - 5, c.number_y + 5);
    if (c.ticks > 1) plumb(p, 368, c.number_y - 5, c.number_y + 5);
    auto s = PageScene::build(p);
    const page::Tuplet* t = nullptr;
    for (const auto& u : s.tuplets)
      if (std::fabs(u.at.first - 320) < 1) t = &u;
    ASSERT_EQ(t != nullptr, c.found);
    if (!t) continue;
    EXPECT_FALSE(t->beam);
    EXPECT_EQ(t->staff, 0u);
    EXPECT_FLOAT_EQ(t->from, 290);
    EXPECT_FLOAT_EQ(t->to, 340);
    EXPECT_TRUE(t->above);
    EXPECT_EQ(t->actual, 3);
  }
}

}  // namespace

namespace {

TEST(SceneMarks, UnknownGlyphsAreReadByTheirShapeWhenAsked) {
  // A nameless Bravura glyph on the staff whose outline is Bravura's black head.
  struct Case {
    const char* what;
    bool asked, on_staff, outline;
    const char* want;
  };
  const Case cases[] = {
      {"asked", true, true, true, "Head(Black)"},
      {"not asked", false, true, true, "Unknown"},
      {"far from every staff", true, false, true, "Unknown"},
      {"without an outline", true, true, false, "Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = blank();
    staff(p, 100, 10);
    const float y = c.on_staff ? 120 : 400;
    auto g = glyph("Bravura", "", 300, y);
    g.name.reset();
    p.glyphs.push_back(g);
    p.read_unknown_shapes = c.asked;
    p.glyph_blobs.resize(1);
    if (c.outline) {
      primitives::Blob b{300 / W, (y - 5.6f) / H, 313.2f / W, (y + 5.6f) / H, {}, 1, true};
      b.ink = primitives::Ink{0xfffffefefefc7830ull, 0x0e1e3f3f7f7f7fffull};
      p.glyph_blobs[0] = b;
    }
    auto s = PageScene::build(p);
    ASSERT_EQ(s.marks.size(), 1u);
    EXPECT_EQ(s.marks[0].symbol.text(), c.want);
  }
}

}  // namespace
