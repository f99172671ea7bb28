#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "score_reader/src/movements/movements.hpp"

namespace score_reader::movements {
namespace {

// A page of 1000 × 1000 points with two systems of one staff (space 10 points): the first from
// y 200 to 240, the second from 500 to 540, both from x 100 to 900.
PageNotation reading() {
  PageNotation p;
  p.size_pts = {1000, 1000};
  for (auto [top, sys] : {std::pair{0.2f, 0u}, std::pair{0.5f, 1u}}) {
    notation::Staff s;
    s.top = top;
    s.bottom = top + 0.04f;
    s.x0 = 0.1f;
    s.x1 = 0.9f;
    s.system = sys;
    p.staves.push_back(s);
  }
  return p;
}

// A run of text with its bottom at y and its left at x (points), `size` points high.
primitives::TextRun run(const char* text, float x, float y, float size) {
  return {text,     x / 1000,   (y - size) / 1000, (x + size * 0.5f * float(std::strlen(text))) / 1000,
          y / 1000, size / 1000};
}

// Small texts that set the median size at 8 points (so large type is 12 points and more).
std::vector<primitives::TextRun> small_print() {
  return {run("p", 300, 260, 8), run("f", 400, 260, 8), run("mf", 300, 560, 8), run("cresc.", 500, 560, 8)};
}

std::vector<std::optional<std::string>> headings(const primitives::PagePrimitives& prims, const PageNotation& p) {
  std::vector<std::optional<std::string>> out;
  for (const SystemCues& c : page_systems(prims, p)) out.push_back(c.heading);
  return out;
}

TEST(PageSystems, HeadingsInLargeType) {
  struct Case {
    const char* text;
    float y;  // bottom of the text
    float size;
    std::vector<std::optional<std::string>> headings;
  } cases[] = {
      {"Sonatina", 100, 20, {"Sonatina", std::nullopt}},   {"  II.  ", 450, 14, {std::nullopt, "II."}},
      {"3.", 450, 14, {std::nullopt, std::nullopt}},       {"A", 450, 14, {std::nullopt, std::nullopt}},
      {"Allegro", 450, 14, {std::nullopt, std::nullopt}},  {"Menuetto", 450, 10, {std::nullopt, std::nullopt}},
      {"Menuetto", 230, 14, {std::nullopt, std::nullopt}},  // inside the first system's height
  };
  for (const Case& c : cases) {
    primitives::PagePrimitives prims;
    prims.texts = small_print();
    prims.texts.push_back(run(c.text, 120, c.y, c.size));
    EXPECT_EQ(headings(prims, reading()), c.headings) << c.text;
  }
  // The nearest qualifying line above the system wins.
  primitives::PagePrimitives prims;
  prims.texts = small_print();
  prims.texts.push_back(run("Suite", 120, 80, 24));
  prims.texts.push_back(run("Prelude", 120, 150, 14));
  EXPECT_EQ(headings(prims, reading()), (std::vector<std::optional<std::string>>{"Prelude", std::nullopt}));
}

// A lead sheet's lyrics set the median at nearly the title's size (LilyPond: 12.3 against 17.4
// points), so its title is found as the largest text centred above the page's first system.
TEST(PageSystems, ACentredTitleOverLyricsOfNearlyItsSize) {
  // Centred on the page when x is absent.
  auto at = [](const char* text, float y, float size, std::optional<float> x = std::nullopt) {
    return run(text, x ? *x : 500 - size * 0.25f * float(std::strlen(text)), y, size);
  };
  struct Case {
    const char* what;
    std::vector<primitives::TextRun> extra;
    std::optional<std::string> first;
  } cases[] = {
      {"a centred title", {at("Evening Song", 120, 17)}, "Evening Song"},
      {"a name set at the right", {at("B. Writer", 190, 17, 780)}, std::nullopt},
      {"below a quarter over the median", {at("Evening Song", 120, 14.5f)}, std::nullopt},
      {"a larger text elsewhere on the page", {at("Evening Song", 120, 17), at("Fine", 600, 18, 800)}, std::nullopt},
      {"a tempo word", {at("Andante", 120, 17)}, std::nullopt},
      {"the larger of title and subtitle", {at("Evening Song", 120, 17), at("for voice", 150, 13)}, "Evening Song"},
  };
  for (const Case& c : cases) {
    primitives::PagePrimitives prims;
    for (float y : {260.f, 275.f, 560.f, 575.f})
      for (float x : {120.f, 220.f, 320.f, 420.f, 520.f, 620.f}) prims.texts.push_back(run("la", x, y, 12));
    prims.texts.insert(prims.texts.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(headings(prims, reading()), (std::vector<std::optional<std::string>>{c.first, std::nullopt})) << c.what;
  }
  // Only the first system of a page takes a title this way.
  primitives::PagePrimitives prims;
  for (float x : {120.f, 220.f, 320.f, 420.f}) prims.texts.push_back(run("la", x, 260, 12));
  prims.texts.push_back(at("Second Song", 420, 17));
  EXPECT_EQ(headings(prims, reading()), (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
}

TEST(PageSystems, RunsOfOneLineJoin) {
  primitives::PagePrimitives prims;
  prims.texts = small_print();
  prims.texts.push_back(run("Second", 120, 450, 14));
  prims.texts.push_back(run("Movement", 120 + 14 * 0.5f * 6 + 4, 450, 14));           // a gap of 4 points: a blank
  prims.texts.push_back(run("s", 120 + 14 * 0.5f * 6 + 4 + 14 * 0.5f * 8, 450, 14));  // touching: no blank
  EXPECT_EQ(headings(prims, reading()), (std::vector<std::optional<std::string>>{std::nullopt, "Second Movements"}));
}

TEST(PageSystems, PrintedBarNumbers) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> number;
  } cases[] = {{"12", 12},
               {"+7", 7},
               {"12a", std::nullopt},
               {"-12", std::nullopt},
               {"+", std::nullopt},
               {"99999999999", std::nullopt}};
  for (const Case& c : cases) {
    primitives::PagePrimitives prims;
    prims.texts = small_print();
    prims.texts.push_back(run(c.text, 102, 495, 8));
    const auto cues = page_systems(prims, reading());
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[1].bar_number, c.number) << c.text;
    EXPECT_FALSE(cues[0].bar_number) << c.text;
  }
}

TEST(PageSystems, FinalBarLines) {
  auto with = [](std::vector<primitives::VLine> thin, std::vector<std::pair<primitives::VLine, float>> thick,
                 std::vector<notation::RepeatBar> repeats = {}) {
    primitives::PagePrimitives prims;
    prims.vlines = std::move(thin);
    prims.vline_widths = std::move(thick);
    PageNotation p = reading();
    p.form.repeats = std::move(repeats);
    std::vector<bool> out;
    for (const SystemCues& c : page_systems(prims, p)) out.push_back(c.ends_final);
    return out;
  };
  const primitives::VLine thick{0.899f, 0.5f, 0.54f}, thin{0.893f, 0.5f, 0.54f};
  EXPECT_EQ(with({thin, thick}, {{thick, 5}}), (std::vector<bool>{false, true}));
  EXPECT_EQ(with({thick}, {{thick, 5}}), (std::vector<bool>{false, false})) << "a thick line alone";
  EXPECT_EQ(with({thin, thick}, {{thick, 2}}), (std::vector<bool>{false, false})) << "too thin to be thick";
  EXPECT_EQ(with({thin, thick}, {{thick, 5}}, {{1, 0.9f, false, true}}), (std::vector<bool>{false, false}))
      << "an end repeat";
  EXPECT_EQ(with({thin, thick}, {{thick, 5}}, {{0, 0.9f, false, true}}), (std::vector<bool>{false, true}))
      << "a repeat of another system";
}

TEST(PageSystems, NothingWithoutStavesOrSize) {
  primitives::PagePrimitives prims;
  EXPECT_TRUE(page_systems(prims, PageNotation{}).empty());
  PageNotation zero = reading();
  zero.size_pts = {0, 1000};
  EXPECT_TRUE(page_systems(prims, zero).empty());
  const auto cues = page_systems(prims, reading());
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[1].top_staff, 1u);
  EXPECT_FLOAT_EQ(cues[1].x0, 0.1f);
}

}  // namespace
}  // namespace score_reader::movements
