/*
 * Checks which ink goes when one note is taken off a page and what stays for its neighbours.
 * parts_of_note gets the page's heads, flags, beams and dots, its line segments, the note and the
 * other heads going with it. It returns the boxes to clear and the segments that remain. stems_by
 * and stems_of are checked for the stem they find and how they describe it. Most cases use
 * hand-made coordinates; the last sends a page engraved by the lilypond tool through the same
 * calls.
 */
#include "score_reader/src/patch_engine/note_parts.hpp"

#include <gtest/gtest.h>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/patch_engine/hit_test.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/lilypond_support.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace score_reader::patch_engine::note_parts;

// A staff from 0.1 to 0.14 (a space of 0.01) on a square page, the bar from 0.3 to 0.7, and a
// stem 0.59 space right of heads at x 0.5.
constexpr float kS = 0.01f, kStemX = 0.5059f;
// The fields are the head's centre, the bar's left and right edges, the staff's top and bottom,
// the space, and the page's width over its height. y grows downwards, so a stem's top is the
// smaller number.
NoteSpec at(float y, float x = 0.5f) { return {x, y, 0.3f, 0.7f, 0.1f, 0.14f, kS, 1}; }
Segment stem(float top, float bottom) { return {kStemX, top, kStemX, bottom}; }

void expect_box(const Box& got, const Box& want) {
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << "side " << i;
}

TEST(PatchNoteParts, StemsAreJoinedAndTheBarsEdgeIsNoStem) {
  // The first two pieces meet at 0.11 and must come back as one stem. The third is the bar's left
  // edge, and the last runs through the head, 0.1 space from its centre, where no stem stands.
  const std::vector<Segment> segments = {stem(0.095f, 0.11f),
                                         stem(0.11f, 0.13f),
                                         {0.3f, 0.09f, 0.3f, 0.14f},
                                         {0.5f + 0.001f, 0.09f, 0.5f + 0.001f, 0.14f}};
  EXPECT_EQ(stems_by(segments, at(0.13f)), (std::vector<Stem>{{kStemX, kStemX, 0.095f, 0.13f}}));
  // A note by the bar line: the bar line beside it is not its stem.
  EXPECT_TRUE(stems_by({{0.3f, 0.09f, 0.3f, 0.14f}}, at(0.13f, 0.305f)).empty());
  // Too short to be a stem.
  EXPECT_TRUE(stems_by({stem(0.12f, 0.13f)}, at(0.13f)).empty());
}

TEST(PatchNoteParts, ALoneQuarterLosesItsWholeStem) {
  NoteParts parts;
  parts.heads = {{0.5f, 0.13f}};
  const auto got = parts_of_note(parts, {stem(0.095f, 0.13f)}, at(0.13f), {});
  ASSERT_EQ(got.rects.size(), 1u);
  // The box is 0.15 space wider than the line on each side, as a segment has no width of its own.
  expect_box(got.rects[0], {kStemX - 0.0015f, 0.095f, kStemX + 0.0015f, 0.13f});
  EXPECT_TRUE(got.segments.empty());
}

TEST(PatchNoteParts, AChordKeepsTheStemItsOtherHeadsNeed) {
  NoteParts parts;
  parts.heads = {{0.5f, 0.13f}, {0.5f, 0.12f}};
  const std::vector<Segment> segments = {stem(0.085f, 0.13f)};
  // The lower note: the stem goes up to 0.3 space below the upper head.
  const auto lower = parts_of_note(parts, segments, at(0.13f), {});
  ASSERT_EQ(lower.rects.size(), 1u);
  expect_box(lower.rects[0], {kStemX - 0.0015f, 0.123f, kStemX + 0.0015f, 0.13f});
  ASSERT_EQ(lower.segments.size(), 1u);
  EXPECT_NEAR(lower.segments[0][3], 0.123f, 1e-6f);
  // The upper note: the lower head still holds the stem.
  const auto upper = parts_of_note(parts, segments, at(0.12f), {});
  EXPECT_TRUE(upper.rects.empty());
  EXPECT_EQ(upper.segments, segments);
  // The upper head moving too: the whole stem goes.
  const auto both = parts_of_note(parts, segments, at(0.13f), {{0.5f, 0.12f}});
  ASSERT_EQ(both.rects.size(), 1u);
  EXPECT_NEAR(both.rects[0][1], 0.085f, 1e-6f);
  EXPECT_TRUE(both.segments.empty());
}

TEST(PatchNoteParts, FlagsGoWithTheirStem) {
  struct Row {
    uint8_t count;
    float tip, flag_bottom;
  };
  // One flag reaches 3.3 spaces below the tip, 0.095 to 0.128, and three reach 4.9, 0.07 to 0.119.
  // In the last row 4.9 spaces would end at 0.144, past the head, so the box stops at 0.13.
  const Row rows[] = {{1, 0.095f, 0.128f}, {3, 0.07f, 0.119f}, {3, 0.095f, 0.13f}};
  for (const Row& r : rows) {
    NoteParts parts;
    parts.heads = {{0.5f, 0.13f}};
    parts.flags = {{kStemX, r.tip, 0.01f, r.count}};
    const auto got = parts_of_note(parts, {stem(r.tip, 0.13f)}, at(0.13f), {});
    ASSERT_EQ(got.rects.size(), 2u) << int(r.count);
    expect_box(got.rects[0], {kStemX - 0.001f, r.tip - 0.001f, kStemX + 0.012f + 0.001f, r.flag_bottom});
    EXPECT_NEAR(got.rects[1][1], r.tip, 1e-6f);
    const auto stems = stems_of(parts, {stem(r.tip, 0.13f)}, at(0.13f));
    ASSERT_EQ(stems.size(), 1u);
    EXPECT_TRUE(stems[0].has_flag);
    EXPECT_TRUE(stems[0].up);
    EXPECT_EQ(stems[0].flag.count, r.count);
  }
}

TEST(PatchNoteParts, ABeamedStemStopsAtTheBeam) {
  const score_reader::primitives::Quad beam = {{{0.49f, 0.08f}, {0.49f, 0.085f}, {0.61f, 0.08f}, {0.61f, 0.085f}}};
  EXPECT_EQ(beam_span(beam, 0.55f), (std::pair(0.08f, 0.085f)));
  EXPECT_EQ(beam_span(beam, 0.7f), std::nullopt);
  NoteParts parts;
  parts.heads = {{0.5f, 0.13f}};
  parts.beams = {beam};
  // The stem runs through the beam to its far edge at 0.08. Just the part from 0.085 to the head
  // is cleared, since a box reaching further would bite into the beam, which stays.
  const std::vector<Segment> segments = {stem(0.08f, 0.13f)};
  const auto got = parts_of_note(parts, segments, at(0.13f), {});
  ASSERT_EQ(got.rects.size(), 1u);
  EXPECT_NEAR(got.rects[0][1], 0.085f, 1e-6f);
  ASSERT_EQ(got.segments.size(), 1u);
  EXPECT_NEAR(got.segments[0][1], 0.08f, 1e-6f);
  EXPECT_NEAR(got.segments[0][3], 0.085f, 1e-6f);
  const auto stems = stems_of(parts, segments, at(0.13f));
  ASSERT_EQ(stems.size(), 1u);
  EXPECT_EQ(stems[0].kind, 1u);
  EXPECT_FLOAT_EQ(stems[0].beam_y, 0.085f);
}

TEST(PatchNoteParts, LedgerLinesGoUnlessAnotherHeadNeedsThem) {
  const std::vector<Segment> ledgers = {
      {0.494f, 0.15f, 0.506f, 0.15f}, {0.494f, 0.16f, 0.506f, 0.16f}, {0.3f, 0.14f, 0.7f, 0.14f}};
  NoteParts parts;
  // The head sits on the second ledger line and needs both. The third segment, the staff's bottom
  // line, must survive.
  parts.heads = {{0.5f, 0.16f}};
  const auto alone = parts_of_note(parts, ledgers, at(0.16f), {});
  ASSERT_EQ(alone.rects.size(), 2u);
  expect_box(alone.rects[0], {0.4925f, 0.1485f, 0.5075f, 0.1515f});
  EXPECT_EQ(alone.segments, (std::vector<Segment>{ledgers[2]}));
  // This head lies further out than the first, so both ledger lines are still needed.
  parts.heads.push_back({0.5f, 0.17f});
  const auto shared = parts_of_note(parts, ledgers, at(0.16f), {});
  EXPECT_TRUE(shared.rects.empty());
  EXPECT_EQ(shared.segments, ledgers);
}

TEST(PatchNoteParts, EachDotGoesWithTheNearerHead) {
  NoteParts parts;
  parts.heads = {{0.5f, 0.13f}, {0.5f, 0.125f}};
  // The first dot is 0.001 from the head at 0.13 and 0.006 from the one at 0.125; for the second
  // dot it is the other way round.
  parts.dots = {{0.515f, 0.131f, 0.003f}, {0.515f, 0.124f, 0.003f}};
  const auto lower = parts_of_note(parts, {}, at(0.13f), {});
  ASSERT_EQ(lower.rects.size(), 1u);
  expect_box(lower.rects[0], {0.514f, 0.1275f, 0.515f + 0.005f + 0.001f, 0.1345f});
  const auto upper = parts_of_note(parts, {}, at(0.125f), {});
  ASSERT_EQ(upper.rects.size(), 1u);
  EXPECT_NEAR(upper.rects[0][1], 0.124f - 0.0035f, 1e-6f);
}

}  // namespace

namespace {

// LilyPond's page: a quarter alone (its stem only), an eighth (stem and flag) and an A below the
// staff (stem and two ledger lines).
TEST(PatchNoteParts, ThePartsOfEngravedNotes) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto bytes = lilypond_test::engrave("parts", "{ \\clef treble \\time 4/4 d'4 r8 e'8 a4 r4 }").pdf;
  auto score = score_reader::pdf::ScorePdf::load(bytes);
  ASSERT_TRUE(score) << score.error();
  const auto prims = score->page(0);
  const auto pages = score_reader::page_reading::read_pages(1, [&](std::size_t) { return score->page(0); });
  const auto& page = pages[0];
  const auto parts = page_note_parts(prims);
  const auto lines = score_reader::patch_engine::page_lines(prims);
  const score_reader::notation::MeasureMusic* bar = nullptr;
  const score_reader::notation::Measure* measure = nullptr;
  // Rests are not heads, so the bar is known by its three notes. Both pointers reach into pages,
  // which must outlive them.
  for (const auto& m : page.measures)
    if (const auto* r = score_reader::notation::reading_of(m.music); r && r->heads.size() == 3) {
      bar = r;
      measure = &m;
    }
  ASSERT_TRUE(bar);
  const auto& staff = page.staves[measure->staff];
  const float space = (staff.bottom - staff.top) / 4;
  const std::size_t want_rects[] = {1, 2, 3};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto [x, y] = bar->heads[i];
    const NoteSpec spec{
        x, y, measure->x0, measure->x1, staff.top, staff.bottom, space, page.size_pts.first / page.size_pts.second};
    const auto stems = stems_of(parts, lines, spec);
    ASSERT_EQ(stems.size(), 1u);
    EXPECT_TRUE(stems[0].up);
    EXPECT_EQ(stems[0].has_flag, i == 1);
    const auto got = parts_of_note(parts, lines, spec, {});
    EXPECT_EQ(got.rects.size(), want_rects[i]);
    // Nothing of the stem is left beside the head.
    for (const auto& g : got.segments)
      if (g[0] == g[2] && std::fabs(g[0] - stems[0].x) < 0.5f * space) {
        // The stems go up, so a leftover piece fails if it enters the two spaces above the head.
        EXPECT_FALSE(std::min(g[1], g[3]) < y && std::max(g[1], g[3]) > y - 2 * space) << g[0] << " " << g[1];
      }
  }
}

}  // namespace
