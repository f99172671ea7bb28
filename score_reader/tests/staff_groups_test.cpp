// Staff names, abbreviations and brace groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/scene/staff_groups.hpp"
#include "score_reader/tests/scene_fixture.hpp"

using namespace score_reader;
using namespace score_reader::staff_groups;

namespace {

TEST(StaffNames, Tokens) {
  // Case and punctuation go, and "cello" is spelt out as "violoncello", so both spellings compare
  // equal.
  EXPECT_EQ(tokens("Cello (solo)"), (std::vector<std::string>{"violoncello", "solo"}));
  // A comma parts words even without a space. Roman numerals stay as written here; their match
  // with digits shows in the abbreviations below.
  EXPECT_EQ(tokens("Vl. I,II"), (std::vector<std::string>{"vl", "i", "ii"}));
  EXPECT_TRUE(same_name("Violoncello", "cello"));
  EXPECT_TRUE(same_name("Horn in F", "horn  in f"));
  EXPECT_FALSE(same_name("", ""));
  // Neither text holds a word, yet they count as the same; it is the empty texts above that match
  // nothing.
  EXPECT_TRUE(same_name("()", "."));
}

TEST(StaffNames, Abbreviations) {
  struct Case {
    const char* shorter;
    const char* full;
    bool matches;
  };
  // Letters found in order are not enough: "Vl." fits Violin but not Violoncello, though v and l
  // both occur in it. Numbers must agree, with II equal to 2, and a number alone abbreviates
  // nothing. Words left over in the full name, as in "Clarinet in B", do no harm.
  const std::vector<Case> cases = {
      {"Vc.", "Violoncello", true},   {"Vl.", "Violoncello", false},  {"Vc.", "Cello", true},
      {"Vl.", "Violin", true},        {"Vln. II", "Violin 2", true},  {"Vln. 2", "Violin II", true},
      {"Vln. 3", "Violin II", false}, {"2", "Violin 2", false},       {"Cl.", "Clarinet in B", true},
      {"Fl.", "Clarinet", false},     {"Hn. 1", "Horn in F 1", true}, {"Tpt", "Trumpet", true},
      {"Tbp", "Trumpet", false},      {"Ob.", "Oboe +1", true},       {"Ob. +1", "Oboe 1", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(abbreviation_matches(c.shorter, c.full), c.matches) << c.shorter << " / " << c.full;
}

TEST(StaffGroups, BracesJoinStaves) {
  // Four staves 0.05 high, 0.03 apart, in page fractions; space 0.01.
  const std::vector<std::pair<float, float>> spans = {{0.10f, 0.15f}, {0.18f, 0.23f}, {0.26f, 0.31f}, {0.34f, 0.39f}};
  using G = std::vector<std::pair<std::size_t, std::size_t>>;
  // Groups are half-open ranges of staff indices, {0, 2} being staves 0 and 1. Without a brace
  // each staff is a group of its own, so the groups always cover all staves in order.
  EXPECT_EQ(brace_groups(spans, {}, 0.01f, {}), (G{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
  EXPECT_EQ(brace_groups(spans, {{0.05f, 0.10f, 0.06f, 0.23f}}, 0.01f, {}), (G{{0, 2}, {2, 3}, {3, 4}}));
  EXPECT_EQ(brace_groups(spans, {{0.05f, 0.10f, 0.06f, 0.31f}}, 0.01f, {}), (G{{0, 3}, {3, 4}}));
  // A centre joins the staves lying evenly about it: 0.325 is the middle of 0.26 to 0.39, staves 2
  // and 3.
  EXPECT_EQ(brace_groups(spans, {}, 0.01f, {0.325f}), (G{{0, 1}, {1, 2}, {2, 4}}));
  // 0.285 is the middle of staff 2 alone and also of 0.18 to 0.39; the wider run, staves 1 to 3,
  // is taken.
  EXPECT_EQ(brace_groups(spans, {}, 0.01f, {0.285f}), (G{{0, 1}, {1, 4}}));
  // A box reaching far beyond the staves braces nothing.
  EXPECT_FALSE(braced({{0.05f, 0.0f, 0.06f, 0.40f}}, 0.10f, 0.23f, 0.01f));
  // The first box ends at 0.06, within 0.07; the second ends at 0.2 and is dropped.
  EXPECT_EQ(brace_candidates({{0.05f, 0.1f, 0.06f, 0.2f}, {0.05f, 0.1f, 0.2f, 0.2f}}, 0.07f).size(), 1u);
  // Two pieces meeting at 0.165 become one box from 0.10 to 0.23, the height of the first two
  // staves.
  auto halves = halved_braces({{0.05f, 0.10f, 0.06f, 0.165f}, {0.05f, 0.165f, 0.06f, 0.23f}}, 0.07f, 0.01f);
  ASSERT_EQ(halves.size(), 1u);
  EXPECT_EQ(halves[0], (Rect{0.05f, 0.10f, 0.06f, 0.23f}));
}

TEST(StaffNames, FixtureNamesBeforeTheirStaves) {
  // scene.ly: "Violin" and "Violoncello" on the first system, "Vl." and "Vc." on the second.
  auto loaded = test_scene::first_page("lilypond-scene.pdf");
  const auto& scene = loaded->scene;
  const auto& prims = loaded->prims;
  // Stops the test here if staves are lacking, as names is indexed up to 3 below.
  ASSERT_EQ(scene.staves.size(), 4u);
  std::vector<std::string> names;
  for (const auto& s : scene.staves)
    names.push_back(staff_name(prims, s, scene.page_size.first, scene.page_size.second).value_or("-"));
  EXPECT_EQ(names, (std::vector<std::string>{"Violin", "Violoncello", "Vl.", "Vc."}));
  EXPECT_TRUE(abbreviation_matches(names[2], names[0]));
  EXPECT_TRUE(abbreviation_matches(names[3], names[1]));
  // Keeps the second system's violin from being taken for the first system's cello.
  EXPECT_FALSE(abbreviation_matches(names[2], names[1]));
}

TEST(StaffGroups, PianoStaffBracesOfTheTenPageScore) {
  // ten-pages.ly: a piano staff, so every system's two staves are one brace group; LilyPond's
  // brace glyph stands at the middle of the staves it joins.
  auto loaded = test_scene::first_page("lilypond-ten-pages.pdf");
  const auto& scene = loaded->scene;
  std::vector<std::pair<float, float>> spans;
  for (const auto& s : scene.staves) spans.push_back({s.top, s.bottom});
  std::vector<float> centres;
  // A glyph's y is a fraction of the page height, so it is scaled to the unit of the staves' tops
  // and bottoms before the two are compared.
  for (const auto& g : loaded->prims.glyphs)
    if (g.font.find("Brace") != std::string::npos) centres.push_back(g.y * scene.page_size.second);
  ASSERT_EQ(scene.staves.size(), 10u);
  // No boxes are passed, so the glyph centres alone have to join the staves.
  auto groups = brace_groups(spans, {}, scene.staves[0].space, centres);
  ASSERT_EQ(groups.size(), 5u);
  // Group k holds staves 2k and 2k + 1; the last, k = 4, is {8, 10} and ends at the tenth staff.
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(groups[k], (std::pair<std::size_t, std::size_t>{2 * k, 2 * k + 2}));
}

}  // namespace
