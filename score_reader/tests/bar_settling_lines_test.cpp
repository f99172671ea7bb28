#include <gtest/gtest.h>

#include "score_reader/src/page_reading/bars.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "tests/support/pdf_builder.hpp"

namespace score_reader::page_reading::bars {
namespace {

using notation::MeasureMusic;
using notation::Unplayable;
using symbols::Symbol;

Frac F(std::uint32_t n, std::uint32_t d) { return Frac::make(n, d); }

// A five-line staff from y 100 to 140 (space 10), x 50 to 550.
StaffPt staff(float top = 100, std::uint8_t lines = 5) {
  return {top, lines == 1 ? top : top + 40, 50, 550, 10, lines};
}

G head(float x, float y, symbols::Head shape = symbols::Head::Black) {
  G g;
  g.x = x;
  g.width = 12;
  g.y = y;
  g.height = 10;
  g.symbol = Symbol::head(shape);
  return g;
}

std::vector<float> lines_of(std::vector<Plumb> lines, std::vector<G> glyphs = {}, Flavour flavour = 2,
                            StaffPt s = staff()) {
  const std::vector<StaffPt> staves{s};
  const std::vector<std::vector<G>> g{std::move(glyphs)};
  return barlines(0, staves, g, lines, flavour);
}

TEST(Barlines, TheStaffsOwnLines) {
  EXPECT_EQ(lines_of({}), std::vector<float>{550}) << "no lines: the staff's right end";
  EXPECT_EQ(lines_of({{300, 100, 140}, {545, 100, 140}}), (std::vector<float>{300, 545}))
      << "a last line within 1.5 spaces of the end closes the staff";
  EXPECT_EQ(lines_of({{300, 100, 140}, {288, 100, 140}}), (std::vector<float>{300, 550}))
      << "a double bar 1.2 spaces wide counts once, at its right line";
  EXPECT_EQ(lines_of({{55, 100, 140}, {300, 104, 140}}), std::vector<float>{550})
      << "one too near the start, one that does not reach the top line";
  EXPECT_EQ(lines_of({{300, 103, 137}}), (std::vector<float>{300, 550})) << "0.3 spaces short at both ends";
  // A one-line staff takes lines ending 1.3 spaces from its line.
  EXPECT_EQ(lines_of({{300, 112, 88}}, {}, 2, staff(100, 1)), (std::vector<float>{300, 550}));
  EXPECT_EQ(lines_of({{300, 114, 86}}, {}, 2, staff(100, 1)), std::vector<float>{550});
}

TEST(Barlines, StemsAreNoBarLines) {
  // A line from a head below the staff up through it: the head's down-stem (left side).
  EXPECT_EQ(lines_of({{300, 90, 150}}, {head(300, 150)}), std::vector<float>{550});
  // Touching the head's right side: an up-stem.
  EXPECT_EQ(lines_of({{312, 90, 150}}, {head(300, 150)}), std::vector<float>{550});
  // A line that spans the staff exactly beside a head that has its own up-stem is a bar line at
  // flavours 0 and 1, and still a stem at 2.
  const std::vector<Plumb> with_stem{{312, 100, 140}, {307, 120, 140}};
  const std::vector<G> heads{head(300, 140)};
  for (Flavour f : {Flavour(0), Flavour(1)})
    EXPECT_EQ(lines_of(with_stem, heads, f), (std::vector<float>{312, 550})) << int(f);
  EXPECT_EQ(lines_of(with_stem, heads, 2), std::vector<float>{550});
}

TEST(HeadAt, HalfHeadsReachFurtherOnlyAtFlavourZero) {
  const StaffPt s = staff();
  const std::vector<G> half{head(300, 150, symbols::Head::Half)};
  // The line sticks out below the staff; it passes 0.4 spaces right of the head's right side.
  for (Flavour f : {Flavour(0), Flavour(1), Flavour(2)})
    EXPECT_EQ(head_at(s, half, {}, f, 316, 100, 150, 150), f == 0) << int(f);
  const std::vector<G> black{head(300, 150)};
  EXPECT_FALSE(head_at(s, black, {}, 0, 316, 100, 150, 150)) << "a black head keeps 0.35";
}

TEST(Mensurstriche, LinesBetweenStavesJoinTheBarLines) {
  const std::vector<StaffPt> staves{staff(100), staff(200)};
  const std::vector<std::vector<G>> glyphs{{}, {}};
  std::vector<std::vector<float>> bar_lines{{550}, {550}};
  // Gap lines from the first staff's bottom to the second's top, two of them 1.2 spaces apart.
  const std::vector<Plumb> lines{{300, 140, 200}, {312, 141, 199}, {545, 140, 200}, {400, 120, 200}};
  const auto flags = mensurstriche(staves, glyphs, lines, bar_lines);
  EXPECT_EQ(flags, (std::vector<bool>{true, true}));
  EXPECT_EQ(bar_lines[0], (std::vector<float>{300, 550})) << "the left one of a cluster stays; 545 is too near 550";
  EXPECT_EQ(bar_lines[1], (std::vector<float>{300, 550}));

  std::vector<std::vector<float>> one{{550}};
  EXPECT_EQ(mensurstriche({staves.data(), 1}, glyphs, lines, one), std::vector<bool>{false});
  // A head hanging at the line's end makes it a stem.
  std::vector<std::vector<float>> again{{550}, {550}};
  const std::vector<std::vector<G>> with_head{{head(300, 140)}, {}};
  const std::vector<Plumb> single{{300, 140, 200}};
  EXPECT_EQ(mensurstriche(staves, with_head, single, again), (std::vector<bool>{false, false}));
}

notation::Measure bar(std::uint64_t staff, float x0, std::optional<Frac> length,
                      std::optional<Frac> expected = std::nullopt) {
  notation::Measure m;
  m.staff = staff;
  m.x0 = x0;
  m.x1 = x0 + 0.2f;
  m.expected = expected;
  if (length) {
    MeasureMusic r;
    r.length = *length;
    r.notes = {{60, F(0, 1), *length, 0}};
    r.heads = {{x0 + 0.01f, 0.2f}};
    m.music = notation::Ok{r};
  }
  return m;
}

std::vector<bool> refused(const std::vector<notation::Measure>& ms) {
  std::vector<bool> out;
  for (const auto& m : ms) out.push_back(notation::is_refusal(m.music, Unplayable::DoesNotFill));
  return out;
}

TEST(ShareBarLengths, TheColumnsMajorityHolds) {
  struct Case {
    std::vector<std::optional<Frac>> lengths;
    std::vector<bool> refused;
  } cases[] = {
      {{F(3, 4), F(3, 4), F(1, 2)}, {false, false, true}},
      {{F(3, 4), F(1, 2)}, {true, true}},
      {{F(3, 4)}, {false}},
      {{F(3, 4), std::nullopt, F(1, 2)}, {true, false, true}},
  };
  for (const Case& c : cases) {
    std::vector<notation::Measure> ms;
    for (std::size_t k = 0; k < c.lengths.size(); ++k) ms.push_back(bar(k, 0.1f + 0.001f * float(k), c.lengths[k]));
    share_bar_lengths(ms, std::vector<bool>(c.lengths.size(), true), std::vector<std::uint64_t>(c.lengths.size(), 0));
    EXPECT_EQ(refused(ms), c.refused);
  }
  // Bars of unflagged staves, of other systems or 0.004 away from the column take no part.
  std::vector<notation::Measure> ms{bar(0, 0.1f, F(3, 4)), bar(1, 0.1f, F(1, 2)), bar(2, 0.1f, F(1, 2)),
                                    bar(3, 0.105f, F(1, 2))};
  share_bar_lengths(ms, {true, false, true, true}, {0, 0, 1, 0});
  EXPECT_EQ(refused(ms), (std::vector<bool>{false, false, false, false}));
}

TEST(AgreeUnmeteredLengths, BracedBarsWithoutAMeterHoldToOneLength) {
  // Staves 0 and 1 are braced, staff 2 stands alone; every bar at x 0.1 of one system.
  const std::vector<notation::IndexRange> braces{{0, 2}};
  struct Case {
    const char* what;
    std::vector<std::optional<Frac>> lengths, expected;
    std::vector<bool> refused;
  } cases[] = {
      {"no meter, the braced staves disagree: both", {F(3, 4), F(1, 2), F(3, 4)},
       {std::nullopt, std::nullopt, std::nullopt}, {true, true, false}},
      {"no meter, the braced staves agree", {F(1, 2), F(1, 2), F(3, 4)}, {std::nullopt, std::nullopt, std::nullopt},
       {false, false, false}},
      {"a meter on both: left to the meter", {F(3, 4), F(1, 2), F(3, 4)}, {F(1, 2), F(1, 2), std::nullopt},
       {false, false, false}},
      {"a meter on one: only the unmetered bar", {F(3, 4), F(1, 2), F(3, 4)}, {std::nullopt, F(1, 2), std::nullopt},
       {true, false, false}},
  };
  for (const Case& c : cases) {
    std::vector<notation::Measure> ms;
    for (std::size_t k = 0; k < c.lengths.size(); ++k) ms.push_back(bar(k, 0.1f, c.lengths[k], c.expected[k]));
    agree_unmetered_lengths(ms, braces, {0, 0, 0});
    EXPECT_EQ(refused(ms), c.refused) << c.what;
  }
  // Bars of other systems, or at another place, take no part.
  std::vector<notation::Measure> ms{bar(0, 0.1f, F(3, 4)), bar(1, 0.3f, F(1, 2))};
  agree_unmetered_lengths(ms, braces, {0, 0});
  EXPECT_EQ(refused(ms), (std::vector<bool>{false, false}));
  agree_unmetered_lengths(ms, braces, {0, 1});
  EXPECT_EQ(refused(ms), (std::vector<bool>{false, false}));
}

TEST(RefuseKeepingReading, KeepsTheReadingForCorrection) {
  auto m = bar(0, 0.1f, F(1, 1));
  refuse_keeping_reading(m);
  EXPECT_TRUE(notation::is_refusal(m.music, Unplayable::DoesNotFill));
  EXPECT_EQ(m.left_out, (std::vector<notation::Point>{{0.11f, 0.2f}})) << "no expected length: the heads";
  EXPECT_FALSE(m.partial);

  auto e = bar(0, 0.1f, F(1, 1), F(3, 4));
  e.left_out = {{0.5f, 0.5f}};
  refuse_keeping_reading(e);
  ASSERT_TRUE(e.partial);
  EXPECT_EQ(e.partial->length, F(3, 4)) << "clipped to the expected length";
  EXPECT_EQ(e.left_out, (std::vector<notation::Point>{{0.5f, 0.5f}}));

  auto t = bar(0, 0.1f, std::nullopt);
  t.music = notation::refusal(Unplayable::Tuplet);
  t.partial = MeasureMusic{};
  t.left_out = {{0.3f, 0.3f}};
  auto before = t;
  refuse_keeping_reading(t);
  EXPECT_TRUE(notation::is_refusal(t.music, Unplayable::DoesNotFill));
  t.music = before.music;
  EXPECT_EQ(t, before) << "only the reason changes";
}

TEST(MeterOfPaths, AStrictMajorityOfAtLeastThree) {
  struct Case {
    std::vector<Frac> votes;
    std::optional<Frac> expected;
    std::vector<bool> refused;
  } cases[] = {
      {{F(1, 1), F(3, 4), F(1, 1), F(3, 4), F(1, 1)}, F(1, 1), {false, true, false, true, false}},
      {{F(1, 1), F(1, 1)}, std::nullopt, {true, true}},
      {{F(1, 2), F(1, 2), F(1, 2), F(3, 4), F(3, 4), F(3, 4)}, std::nullopt, {true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    std::vector<notation::Measure> ms;
    for (Frac v : c.votes) ms.push_back(bar(0, 0.1f, v));
    ms.push_back(bar(0, 0.5f, std::nullopt, F(5, 8)));  // keeps its own expected length
    std::vector<notation::Measure*> all;
    for (auto& m : ms) all.push_back(&m);
    meter_of_paths(all);
    for (std::size_t k = 0; k < c.votes.size(); ++k) {
      EXPECT_EQ(ms[k].expected, c.expected) << k;
      EXPECT_EQ(notation::is_refusal(ms[k].music, Unplayable::DoesNotFill), c.refused[k]) << k;
    }
    EXPECT_EQ(ms.back().expected, F(5, 8));
  }
}

// The slash of a one-bar repeat drawn as a filled shape (as LilyPond draws its percent repeat),
// measured on its own page: two spaces high across the staff's middle, leaning right, a dot at
// its upper left and one at its lower right.
TEST(DrawnBarRepeats, ASlashBetweenTwoDots) {
  using Quad = std::array<std::pair<float, float>, 4>;
  auto slash = [](float dy = 0, float lean = 1) {
    return Quad{{{300, 130 + dy}, {306.8f, 130 + dy}, {300 + 20 * lean + 6.8f, 110 + dy}, {300 + 20 * lean, 110 + dy}}};
  };
  auto dot = [](float x, float y) {
    G g;
    g.x = x;
    g.width = 5;
    g.y = y;
    g.height = 5;
    g.symbol = Symbol::unit(symbols::SymbolKind::Dot);
    return g;
  };
  const std::vector<G> dots{dot(301, 113), dot(318, 127)};
  struct Case {
    const char* what;
    Quad quad;
    std::vector<G> glyphs;
    std::size_t found;
  } cases[] = {
      {"the sign", slash(), dots, 1},
      {"without its upper dot", slash(), {dots[1]}, 0},
      {"without its lower dot", slash(), {dots[0]}, 0},
      {"a beam's shape: sloping edges, no flat top", Quad{{{300, 130}, {320, 110}, {320, 115}, {300, 135}}}, dots, 0},
      {"leaning left", slash(0, -1), dots, 0},
      {"off the staff's middle", slash(12), dots, 0},
  };
  for (const Case& c : cases) {
    const auto found = drawn_bar_repeats(std::vector<Quad>{c.quad}, staff(), c.glyphs);
    ASSERT_EQ(found.size(), c.found) << c.what;
    if (c.found) {
      EXPECT_TRUE(found[0].symbol.is(symbols::SymbolKind::BarRepeat));
      EXPECT_FLOAT_EQ(found[0].x, 300);
      EXPECT_FLOAT_EQ(found[0].x + found[0].width, 326.8f);
    }
  }
}

// The sign read from LilyPond's own page: the bar it stands in plays the bar before it.
TEST(DrawnBarRepeats, LilyPondsPercentRepeatPlaysTheBarBefore) {
  auto pdf = pdf::ScorePdf::load(test_pdf::read_file(std::string(TESSALINE_SOURCE_DIR) +
                                                     "/score_reader/tests/corpus/lilypond-percent-repeat.pdf"));
  ASSERT_TRUE(pdf.has_value());
  const auto pages = read_score(*pdf);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].measures.size(), 4u);
  const MeasureMusic* before = notation::reading_of(pages[0].measures[1].music);
  const MeasureMusic* again = notation::reading_of(pages[0].measures[2].music);
  ASSERT_TRUE(before && again);
  EXPECT_EQ(before->notes.size(), 4u);
  EXPECT_EQ(again->notes, before->notes);
}

}  // namespace
}  // namespace score_reader::page_reading::bars
