/*
 * Checks how a read score becomes the order in which its bars sound. Hand-made pages go through
 * written_bars, which joins the measures of a system's staves into bars, and then signs_of, which
 * hangs repeats, endings and jumps on those bars. Hand-made sign lists go straight to unroll,
 * which returns bar indices in playing order. Bars, signs and played orders share one numbering,
 * the position in the list written_bars returns, so signs_of must get the same pages and bars. The
 * last test runs the whole path on an engraved PDF through play_order_of.
 */
#include "score_reader/src/play_order/play_order.hpp"

#include <gtest/gtest.h>

namespace score_reader::play_order {
namespace {

using notation::DaCapo;
using notation::DalSegno;
using notation::Measure;
using notation::MeasureMusic;
using notation::Until;

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

// The staff is an index into the page's staves. Passing std::nullopt for the length makes the
// measure a refusal of kind Empty, which written_bars treats differently from a measure with
// music.
Measure measure(std::uint64_t staff, float x0, float x1, std::optional<Frac> read = F(1, 1)) {
  Measure m;
  m.staff = staff;
  m.x0 = x0;
  m.x1 = x1;
  if (read) {
    MeasureMusic music;
    music.length = *read;
    m.music = notation::Ok{music};
  } else {
    m.music = notation::refusal(notation::Unplayable::Empty);
  }
  return m;
}

// Makes one staff per entry of systems, the entry being that staff's system number. {0, 0} is
// therefore two staves in one system, and {4, 4, 9} is three staves in two systems.
PageNotation page_with(std::vector<std::uint64_t> systems, std::vector<Measure> measures) {
  PageNotation p;
  for (std::uint64_t s : systems) {
    notation::Staff st;
    st.system = s;
    p.staves.push_back(st);
  }
  p.measures = std::move(measures);
  return p;
}

// Written bars as (page, system, bar, measures).
using Row = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::vector<std::uint64_t>>;
// Flattens bars into tuples so that a whole result compares with == in one expectation. The last
// element holds indices into the page's measures, one for each staff that contributed.
std::vector<Row> rows(const std::vector<SystemBar>& bars) {
  std::vector<Row> out;
  for (const auto& b : bars) out.emplace_back(b.page, b.system, b.bar, b.measures);
  return out;
}

TEST(WrittenBars, StavesOfASystemMatchByEdgesThenByColumn) {
  // Staff 1 lacks its first bar: its measures match staff 0's by their edges; staff 0's first
  // bar takes staff 1's measure of the same column only when no edge matches.
  PageNotation p = page_with({0, 0}, {measure(0, 0.1f, 0.3f), measure(0, 0.3f, 0.5f), measure(0, 0.5f, 0.7f),
                                      measure(1, 0.3f, 0.5f), measure(1, 0.5f, 0.7f)});
  // Staff 0 leads with bars 0.2 wide, so edges match within 0.3 × 0.2 = 0.06. Measures 3 and 4
  // match the second and third bars. The first bar, 0.1 to 0.3, matches no edge and takes staff
  // 1's column 0, measure 3 again, so one measure may stand in two bars.
  EXPECT_EQ(rows(written_bars({p})), (std::vector<Row>{{0, 0, 0, {0, 3}}, {0, 0, 1, {1, 3}}, {0, 0, 2, {2, 4}}}));

  // Edges exactly 0.3 of the lead bar's width apart do not match; the column does.
  PageNotation q = page_with({0, 0}, {measure(0, 0.0f, 1.0f), measure(1, 0.3f, 1.3f), measure(1, 0.0f, 1.0f)});
  EXPECT_EQ(rows(written_bars({q})), (std::vector<Row>{{0, 0, 0, {0, 2}}})) << "sorted by x0, staff 1's first";
  PageNotation r = page_with({0, 0}, {measure(0, 0.0f, 0.5f), measure(1, 0.15f, 0.65f)});
  EXPECT_EQ(rows(written_bars({r})), (std::vector<Row>{{0, 0, 0, {0, 1}}})) << "0.15 is not below 0.15: by column";

  // A staff with no measures leads nothing; an empty bar is dropped and its column still counts.
  PageNotation s =
      page_with({4, 4, 9}, {measure(1, 0.1f, 0.4f, std::nullopt), measure(1, 0.4f, 0.7f), measure(2, 0.1f, 0.9f)});
  // The blank page still counts, so these bars are on page 1. Systems are renumbered from 0 in the
  // result, 4 and 9 giving 0 and 1, and measure 1 becomes bar 0 although it stands in its staff's
  // second column.
  EXPECT_EQ(rows(written_bars({PageNotation{}, s})), (std::vector<Row>{{1, 0, 0, {1}}, {1, 1, 0, {2}}}));
}

TEST(WrittenBars, LengthIsTheGreatestReadOrExpected) {
  PageNotation p = page_with({0, 0}, {measure(0, 0.1f, 0.5f, F(3, 4)), measure(1, 0.1f, 0.5f, F(4, 4))});
  auto bars = written_bars({p});
  ASSERT_EQ(bars.size(), 1u);
  // The greater of 3/4 and 4/4. A bar holds measure indices and looks the lengths up in the page
  // it is given, so the edits to p below change the answer without calling written_bars again.
  EXPECT_EQ(bars[0].length(p), F(1, 1));
  p.measures[1].music = notation::refusal(notation::Unplayable::DoesNotFill);
  p.measures[1].expected = F(3, 2);
  // Measure 1 is now refused but has an expected length, which competes with the 3/4 still read
  // from measure 0.
  EXPECT_EQ(bars[0].length(p), F(3, 2));
  p.measures[0].music = notation::refusal(notation::Unplayable::Ambiguous);
  p.measures[1].expected.reset();
  // With both measures refused and no expected length left there is no value, rather than a length
  // of zero.
  EXPECT_FALSE(bars[0].length(p));
}

Signs rs() {
  Signs s;
  s.repeat_start = true;
  return s;
}
// Passes are the times through on which this ending sounds. With end set, the bar also sends the
// player back, as a first ending does.
Signs volta(std::vector<std::uint8_t> passes, bool end = false) {
  Signs s;
  s.volta = passes;
  s.repeat_end = end;
  return s;
}
Signs re() {
  Signs s;
  s.repeat_end = true;
  return s;
}
// Takes a pointer to member, so one helper can set any of the boolean signs by name.
Signs flag(bool Signs::*f) {
  Signs s;
  s.*f = true;
  return s;
}
// Signs keeps until beside the jump, which carries its own copy, so callers must pass the same
// value in both.
Signs jump(notation::Jump j, Until until) {
  Signs s;
  s.jump = j;
  s.until = until;
  return s;
}

// Position in signs is the bar number, and order lists those numbers as they sound. In the first
// case pass 1 plays 0 and 1, and the end repeat returns to 0; pass 2 skips bar 1, whose ending is
// for pass 1, and plays 2. In "two codas without To Coda" the first coda sign marks where to
// leave, so after the D.C. bars 0 and 1 sound and then bar 3.
TEST(Unroll, RepeatsEndingsAndJumps) {
  const Signs plain;
  Signs fine_start = flag(&Signs::fine);
  Signs start = flag(&Signs::section_start);
  Signs opening_coda = flag(&Signs::coda);
  // Moves the departure to before the bar: in its case the replay leaves after bar 2 and goes on
  // at bar 5, without sounding bar 3.
  opening_coda.coda_at_start = true;
  struct Case {
    const char* name;
    std::vector<Signs> signs;
    std::vector<std::uint64_t> order;
  } cases[] = {
      {"A B1 A B2", {rs(), volta({1}, true), volta({2})}, {0, 1, 0, 2}},
      {"endings to pass 3", {rs(), volta({1, 2}, true), volta({3})}, {0, 1, 0, 1, 0, 2}},
      {"an end repeat alone repeats from the start", {plain, re(), plain}, {0, 1, 0, 1, 2}},
      {"a later repeat starts from pass 1", {rs(), volta({1}, true), volta({2}), rs(), re()}, {0, 1, 0, 2, 3, 4, 3, 4}},
      {"D.C. al Fine, then the next section",
       {plain, fine_start, jump(DaCapo{Until::Fine}, Until::Fine), start, plain},
       {0, 1, 2, 0, 1, 3, 4}},
      {"D.S. al Coda",
       {plain, flag(&Signs::segno), flag(&Signs::to_coda), jump(DalSegno{Until::Coda}, Until::Coda),
        flag(&Signs::coda)},
       {0, 1, 2, 3, 1, 2, 4}},
      {"two codas without To Coda",
       {plain, flag(&Signs::coda), jump(DaCapo{Until::Coda}, Until::Coda), flag(&Signs::coda)},
       {0, 1, 2, 0, 1, 3}},
      {"a coda sign on a bar's opening line is jumped from before that bar",
       {plain, flag(&Signs::segno), plain, opening_coda, jump(DalSegno{Until::Coda}, Until::Coda), flag(&Signs::coda),
        plain},
       {0, 1, 2, 3, 4, 1, 2, 5, 6}},
      {"a final D.C. plays the score twice", {plain, plain, jump(DaCapo{Until::End}, Until::End)}, {0, 1, 2, 0, 1, 2}},
      {"after a jump only the last ending, no repeat",
       {rs(), volta({1}, true), volta({2}), jump(DaCapo{Until::End}, Until::End)},
       {0, 1, 0, 2, 3, 0, 2, 3}},
      {"a Fine or a segno alone plays through", {fine_start, flag(&Signs::segno), plain}, {0, 1, 2}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    const PlayedOrder order = unroll(c.signs);
    EXPECT_EQ(order.bars, c.order) << c.name;
    EXPECT_FALSE(order.cut) << c.name;
  }
}

TEST(Unroll, LongEndingListsPlayWhole) {
  // Ten bars repeated with endings up to pass 9: 99 bars sound, more than 4 × 12 + 8.
  std::vector<Signs> signs(12);
  signs[0].repeat_start = true;
  signs[10] = volta({1, 2, 3, 4, 5, 6, 7, 8}, true);
  signs[11] = volta({9});
  const PlayedOrder order = unroll(signs);
  EXPECT_FALSE(order.cut);
  // Passes 1 to 8 play bars 0 to 10, 8 × 11 = 88, and pass 9 plays bars 0 to 9 and then 11,
  // another 11.
  ASSERT_EQ(order.bars.size(), 99u);
  EXPECT_EQ(order.bars.back(), 11u);
  EXPECT_EQ(std::count(order.bars.begin(), order.bars.end(), 10u), 8);
}

TEST(SignsOf, FormSignsFindTheirBars) {
  PageNotation p = page_with({0, 1}, {measure(0, 0.1f, 0.3f), measure(0, 0.3f, 0.5f), measure(0, 0.5f, 0.7f),
                                      measure(1, 0.1f, 0.5f), measure(1, 0.5f, 0.9f)});
  // The page's five bars are 0 to 2 on staff 0 and 3 and 4 on staff 1. An end repeat at 0.52 lies
  // 0.02 past bar 1's right edge, beyond the reach that takes 0.31 to bar 1's left edge.
  p.form.repeats = {{0, 0.31f, true, false}, {0, 0.695f, false, true}, {0, 0.52f, false, true}};
  p.form.voltas = {{0, 0.45f, 0.75f, {2}, true}};
  // Signs go by their middle: 0.84 on staff 1 is in bar 4, and 0.21 in bar 3. The coda centred at
  // 0.499 lies inside bar 1 but almost on the line at 0.5, so it goes to bar 2. Staff 7 does not
  // exist on this page.
  p.form.jumps = {{1, 0.8f, 0.88f, notation::Fine{}},
                  {1, 0.2f, 0.22f, notation::Segno{}},
                  {0, 0.0f, 0.05f, notation::Coda{}},
                  {0, 0.494f, 0.504f, notation::Coda{}},
                  {7, 0.1f, 0.2f, notation::Fine{}}};
  const auto bars = written_bars({p});
  ASSERT_EQ(bars.size(), 5u);
  // The first section start, on page 0 at x 0.5 in the second system, is the left edge of bar 4.
  const auto signs = signs_of({p}, bars, {{0, 1, 0.5f}, {3, 0, 0.1f}});
  EXPECT_TRUE(signs[1].repeat_start) << "0.01 from its left edge";
  EXPECT_TRUE(signs[2].repeat_end) << "0.005 from its right edge";
  EXPECT_FALSE(signs[1].repeat_end) << "0.02 away is too far";
  EXPECT_EQ(signs[2].volta, std::vector<std::uint8_t>{2}) << "the bar whose middle the bracket covers";
  EXPECT_FALSE(signs[1].volta);
  EXPECT_TRUE(signs[4].fine);
  EXPECT_TRUE(signs[3].segno) << "the bar holding the sign's middle";
  EXPECT_TRUE(signs[0].coda) << "no bar holds it: the nearest left edge";
  EXPECT_FALSE(signs[0].coda_at_start);
  EXPECT_TRUE(signs[2].coda && signs[2].coda_at_start) << "centred on the line that opens bar 2, though left of it";
  EXPECT_FALSE(signs[1].coda);
  EXPECT_TRUE(signs[4].section_start);
  EXPECT_EQ(std::count_if(signs.begin(), signs.end(), [](const Signs& s) { return s.section_start; }), 1)
      << "a start on a page past the last is ignored";
}

}  // namespace
}  // namespace score_reader::play_order

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "tests/support/pdf_builder.hpp"

namespace score_reader::play_order {
namespace {

// An engraved page read whole: LilyPond's repeat signs and its first and second endings come
// out of the page as the form the engraver wrote (two repeats, the second with two endings).
TEST(PlayOrderOfAReadScore, LilyPondRepeatsAndEndingsPlayOut) {
  auto pdf = pdf::ScorePdf::load(
      test_pdf::read_file(std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/corpus/lilypond-repeats.pdf"));
  ASSERT_TRUE(pdf.has_value());
  const auto pages = page_reading::read_score(*pdf);
  const auto bars = written_bars(pages);
  ASSERT_EQ(bars.size(), 7u);
  const PlayedOrder order = play_order_of(pages, bars);
  // Bars 0 and 1 repeat whole and bar 2 sounds once. Bar 3 then plays with its first ending, bar
  // 4, and again with bar 5 in its place.
  EXPECT_EQ(order.bars, (std::vector<std::uint64_t>{0, 1, 0, 1, 2, 3, 4, 3, 5, 6}));
  EXPECT_FALSE(order.cut);
}

}  // namespace
}  // namespace score_reader::play_order
