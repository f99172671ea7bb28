// The page scenes of our own engraved fixtures against what their sources say: the number of
// staves and systems on each page and the staff space of the engraver, written beside each
// source under scripts/fixtures/score-sources/ as "Scene page N: staves S, systems Y, staff space P".
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "tests/support/pdf_builder.hpp"
#include "score_reader/tests/scene_fixture.hpp"

using namespace score_reader;
using test_scene::expected_of;

namespace {

TEST(SceneFixtures, StavesAndSystemsMatchTheirSources) {
  const std::vector<std::pair<const char*, const char*>> fixtures = {
      {"tune.ly", "lilypond-tune.pdf"},
      {"marks.ly", "lilypond-marks.pdf"},
      {"marks.abc", "abcm2ps-marks.pdf"},
      {"tune.musicxml", "musescore-tune.pdf"},
      {"ten-pages.ly", "lilypond-ten-pages.pdf"},
      {"scene.ly", "lilypond-scene.pdf"},
      // Drawn sideways and turned upright by the page's rotation.
      {"tune.ly", "lilypond-tune-turned.pdf"},
      {"tune.musicxml", "musescore-tune-turned.pdf"},
  };
  for (const auto& [source, fixture] : fixtures) {
    auto want = expected_of(source);
    ASSERT_FALSE(want.empty()) << source;
    auto pdf = pdf::ScorePdf::load(test_pdf::read_file(test_pdf::fixture(fixture)));
    ASSERT_TRUE(pdf.has_value()) << fixture;
    for (const auto& e : want) {
      ASSERT_LE(e.page, pdf->page_count()) << fixture;
      auto prims = pdf->page(e.page - 1);
      auto scene = page::PageScene::build(prims);
      const std::string where = fmt::format("{} page {}", fixture, e.page);
      ASSERT_EQ(scene.staves.size(), e.staves) << where;
      auto systems = scene.systems();
      EXPECT_EQ(systems.empty() ? 0 : systems.back() + 1, e.systems) << where;
      for (const auto& s : scene.staves) {
        EXPECT_EQ(s.lines, 5) << where;
        EXPECT_NEAR(s.space, e.space, 0.01f) << where;
      }
      // Staves of one system follow each other; every staff of a page lies below the one before.
      for (std::size_t k = 1; k < scene.staves.size(); ++k) {
        EXPECT_GT(scene.staves[k].top, scene.staves[k - 1].bottom) << where;
        EXPECT_LE(systems[k] - systems[k - 1], 1u) << where;
      }
      EXPECT_EQ(scene.marks.size(), prims.glyphs.size()) << where;
    }
  }
}

TEST(SceneFixtures, VoltasOfTheRepeatEndings) {
  // scene.ly: "1." over bar 3 closed by a hook, "2." over bar 4 running to the system's end.
  auto loaded = test_scene::first_page("lilypond-scene.pdf");
  const auto& scene = loaded->scene;
  ASSERT_EQ(scene.voltas.size(), 2u);
  const auto &first = scene.voltas[0], &second = scene.voltas[1];
  EXPECT_EQ(first.passes, (std::vector<uint8_t>{1}));
  EXPECT_EQ(second.passes, (std::vector<uint8_t>{2}));
  EXPECT_TRUE(first.closed);
  EXPECT_FALSE(second.closed);
  for (const auto& v : scene.voltas) {
    EXPECT_EQ(v.staff, 0u);
    EXPECT_LT(v.top, scene.staves[0].top);
    EXPECT_FALSE(v.glyphs.empty());
  }
  EXPECT_LT(first.x1, second.x0 + 1);
  EXPECT_NEAR(second.x1, scene.staves[0].right, 0.5f);
}

TEST(SceneFixtures, TripletOnItsBeam) {
  // scene.ly: \tuplet 3/2 { c8 d e } at the start of bar 1 of the violin, its "3" under the beam.
  auto loaded = test_scene::first_page("lilypond-scene.pdf");
  const auto& scene = loaded->scene;
  ASSERT_EQ(scene.tuplets.size(), 1u);
  const auto& t = scene.tuplets[0];
  EXPECT_EQ(t.actual, 3);
  EXPECT_TRUE(t.known);
  EXPECT_EQ(t.normal, 2);
  EXPECT_EQ(t.staff, 0u);
  ASSERT_TRUE(t.beam.has_value());
  EXPECT_FLOAT_EQ(t.from, scene.beams[*t.beam].x0);
  EXPECT_EQ(scene.stems_under(scene.beams[*t.beam], t.at.first, t.at.second, scene.staves[0].space).size(), 3u);
}

TEST(SceneFixtures, OttavaOverTheViolinOfTheSecondSystem) {
  // scene.ly: "8va" over bar 5, the first bar of system 2, ending in a hook before bar 6.
  auto loaded = test_scene::first_page("lilypond-scene.pdf");
  const auto& scene = loaded->scene;
  ASSERT_EQ(scene.ottavas.size(), 1u);
  const auto& o = scene.ottavas[0];
  EXPECT_EQ(o.staff, 2u);
  EXPECT_EQ(o.shift, std::optional<int8_t>(1));
  ASSERT_TRUE(o.token.has_value());
  EXPECT_EQ(scene.tokens[*o.token].text.substr(0, 1), "8");
  EXPECT_LT(o.x0, o.x1);
  EXPECT_LT(o.x1, scene.staves[2].right);
}

}  // namespace

// A page drawn sideways and turned upright by its rotation reads as the upright page does; an
// upright page turned sideways shows no staff across it.
TEST(SceneFixtures, TurnedPagesReadAsShown) {
  struct Case {
    const char* upright;
    const char* turned;
    bool shown_upright;
  };
  const Case cases[] = {
      {"lilypond-tune.pdf", "lilypond-tune-turned.pdf", true},
      {"musescore-tune.pdf", "musescore-tune-turned.pdf", true},
      {"lilypond-tune.pdf", "lilypond-tune-rotated.pdf", false},
      {"musescore-tune.pdf", "musescore-tune-rotated.pdf", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turned);
    auto a = test_scene::first_page(c.upright), b = test_scene::first_page(c.turned);
    ASSERT_FALSE(a->scene.staves.empty());
    if (!c.shown_upright) {
      EXPECT_EQ(b->prims.page_size, (std::pair(a->prims.page_size.second, a->prims.page_size.first)));
      EXPECT_TRUE(b->scene.staves.empty());
      continue;
    }
    EXPECT_EQ(b->prims.page_size, a->prims.page_size);
    ASSERT_EQ(b->scene.staves.size(), a->scene.staves.size());
    for (std::size_t k = 0; k < a->scene.staves.size(); ++k) {
      const auto &x = a->scene.staves[k], &y = b->scene.staves[k];
      EXPECT_NEAR(y.top, x.top, 0.01f) << k;
      EXPECT_NEAR(y.bottom, x.bottom, 0.01f) << k;
      EXPECT_NEAR(y.left, x.left, 0.01f) << k;
      EXPECT_NEAR(y.right, x.right, 0.01f) << k;
    }
    EXPECT_EQ(b->scene.systems(), a->scene.systems());
    ASSERT_EQ(b->scene.marks.size(), a->scene.marks.size());
    for (std::size_t k = 0; k < a->scene.marks.size(); ++k)
      EXPECT_EQ(b->scene.marks[k].symbol, a->scene.marks[k].symbol) << k;
    EXPECT_EQ(b->scene.tuplets.size(), a->scene.tuplets.size());
    EXPECT_EQ(b->scene.beams.size(), a->scene.beams.size());
  }
}
