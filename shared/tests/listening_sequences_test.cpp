// The expected notes the followers consume, from LilyPond scores read by our reader: the guitar's
// octave rule, a repeat inside a page (two entries into its turn zone, two lead values), and a cued
// bar inside the repeat (its run starts at the first pass and lists the repeated bars again).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/audio_tracker/anchors.hpp"
#include "shared/src/audio_tracker/follow.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/run_tool.hpp"

namespace shared::audio_tracker::anchors {
namespace {

namespace fs = std::filesystem;

std::vector<PageNotation> engraved(const std::string& name, const std::string& music) {
  EXPECT_TRUE(test_support::require_tool("lilypond"));
  const auto e = test_support::engraved(name, "\\version \"2.24.0\"\n\\header { tagline = ##f }\n"
                                              "\\paper { print-page-number = ##f }\n" +
                                                  music + "\n");
  EXPECT_EQ(e.run.status, 0) << e.run.err;
  std::ifstream in(e.prefix.string() + ".pdf", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto pdf = score_reader::pdf::ScorePdf::load(std::move(bytes));
  EXPECT_TRUE(pdf.has_value());
  if (!pdf) return {};
  return score_reader::page_reading::read_score(*pdf);
}

// Four systems of two bars each on one page; bars 3 to 6 repeated, so that the repeat runs from
// the second system into the turn zone (the last two systems).
const char* kRepeatInsidePage = R"(
\score { \new Staff { \clef treble \time 4/4
  c'4 d' e' f' | g' a' b' c'' | \break
  \repeat volta 2 { e'4 f' g' a' | b' c'' d'' e'' | \break
  f'4 g' a' b' | c'' d'' e'' f'' | } \break
  g'4 a' b' c'' | d''1 \bar "|." } \layout { } })";

TEST(ExpectedNotes, GuitarOctaveRuleOnTrebleClefNotes) {
  const auto pages = engraved("octave_rule", R"(\score { \new Staff { \clef treble c'4 e' g' c'' | \clef bass c4 e g c' \bar "|." } \layout { } })");
  ASSERT_EQ(pages.size(), 1u);
  const auto piano = stand_score(pages, {0}, 1), guitar = stand_score(pages, {0}, kGuitar);
  ASSERT_EQ(piano.segments.size(), 1u);
  ASSERT_EQ(guitar.segments.size(), 1u);
  const auto& p = piano.segments[0].events;
  const auto& g = guitar.segments[0].events;
  ASSERT_EQ(p.size(), 8u);
  ASSERT_EQ(g.size(), 8u);
  EXPECT_EQ(p[0].notes, (std::vector<std::uint8_t>{60}));
  EXPECT_EQ(g[0].notes, (std::vector<std::uint8_t>{48})) << "a treble-clef note sounds an octave down";
  EXPECT_EQ(p[4].notes, (std::vector<std::uint8_t>{48}));
  EXPECT_EQ(g[4].notes, p[4].notes) << "bass-clef notes stay";
  EXPECT_EQ(stand_score(pages, {0}, 2).segments[0].events[0].notes, p[0].notes) << "a violin changes nothing";
}

TEST(ExpectedNotes, ARepeatInsideThePageEntersItsTurnZoneTwice) {
  const auto pages = engraved("repeat_inside_lead", kRepeatInsidePage);
  ASSERT_EQ(pages.size(), 1u);
  // Played: bars 1-6, 3-6, 7-8. The zone (bars 5-8) is entered after bars 1-4 (16 beats) and,
  // the second time, after bars 3-4 (8 beats).
  EXPECT_EQ(lead_beats(pages, 0), (std::vector<double>{16.0, 8.0}));
  const TrackerScore t = tracker_score(pages, 0, 1);
  EXPECT_EQ(t.page, 0u);
  ASSERT_EQ(t.segments.size(), 2u);
  EXPECT_EQ(t.segments[0].exit, SegmentExit::ReturnsToPages) << "the repeat goes back within the page";
  EXPECT_EQ(t.segments[1].exit, SegmentExit::EndOfOrder);
  EXPECT_DOUBLE_EQ(t.segments[0].lead_beats, 16.0);
  EXPECT_DOUBLE_EQ(t.segments[1].lead_beats, 8.0);
  EXPECT_DOUBLE_EQ(t.segments[0].total_beats, 8.0);
  EXPECT_DOUBLE_EQ(t.segments[1].total_beats, 16.0);
  EXPECT_EQ(t.segments[0].events.front().bar, 5u);
  EXPECT_TRUE(t.segments[1].events.back().in_last_system);
  // A page past the score has no segments but keeps its number.
  EXPECT_TRUE(tracker_score(pages, 4, 1).segments.empty());
  EXPECT_EQ(tracker_score(pages, 4, 1).page, 4u);
}

TEST(ExpectedNotes, ACuedBarInsideARepeatStartsAtItsFirstPass) {
  const auto pages = engraved("repeat_inside_cued", kRepeatInsidePage);
  ASSERT_EQ(pages.size(), 1u);
  const auto cued = cued_score(pages, 4, 1);
  ASSERT_TRUE(cued);
  std::vector<std::uint64_t> bars;
  for (const auto& [beat, bar] : cued->bars) bars.push_back(bar);
  EXPECT_EQ(bars, (std::vector<std::uint64_t>{4, 5, 6, 3, 4, 5, 6, 7, 8})) << "bar 4 at its first pass, then the repeat again";
  EXPECT_DOUBLE_EQ(cued->total_beats, 36.0);
  EXPECT_DOUBLE_EQ(cued->bars[3].first, 12.0);
  EXPECT_FALSE(cued_score(pages, 0, 1));
  EXPECT_FALSE(cued_score(pages, 99, 1));
  // Its box is the bar's own width within its system's height.
  const auto system = highlight::system_box(pages, 4), bar = highlight::bar_box(pages, 4);
  ASSERT_TRUE(system && bar);
  EXPECT_EQ(bar->top, system->top);
  EXPECT_EQ(bar->bottom, system->bottom);
  EXPECT_GT(bar->left, system->left);
  EXPECT_FALSE(highlight::bar_box(pages, 0));
  EXPECT_FALSE(highlight::bar_box(pages, 9));
}

// Whether a reading has notes to follow is the answer the page-by-page sequences give, page ends
// (the last two systems of a page) apart from the rest.
bool any_events(const TrackerScore& t) {
  return std::any_of(t.segments.begin(), t.segments.end(), [](const ScoreSegment& s) { return !s.events.empty(); });
}

TEST(ExpectedNotes, NotesFoundAgreesWithThePageByPageSequences) {
  struct Case {
    const char* name;
    const char* music;
    NotesFound expected;
  };
  const Case cases[] = {
      {"found_rests", R"(\score { \new Staff { R1 | R1 | \break R1 | R1 \bar "|." } \layout { } })", {false, false}},
      {"found_first_system",
       R"(\score { \new Staff { c'1 | R1 | \break R1 | R1 | \break R1 | R1 | \break R1 | R1 \bar "|." } \layout { } })",
       {false, true}},
      {"found_repeat", kRepeatInsidePage, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pages = engraved(c.name, c.music);
    ASSERT_FALSE(pages.empty());
    NotesFound by_page;
    for (std::uint64_t p = 0; p < pages.size(); ++p) {
      by_page.page_end = by_page.page_end || any_events(tracker_score(pages, p, 1));
      by_page.anywhere = by_page.anywhere || any_events(stand_score(pages, {p}, 1));
    }
    const NotesFound found = notes_found(pages);
    EXPECT_EQ(found.page_end, c.expected.page_end);
    EXPECT_EQ(found.anywhere, c.expected.anywhere);
    EXPECT_EQ(found.page_end, by_page.page_end);
    EXPECT_EQ(found.anywhere, by_page.anywhere);
  }
}

// A score of 30,000 pages of rests with one note on its last page is answered in one walk: asking
// page by page walked the whole score once a page (about 10^9 bars here) on the window's thread.
TEST(ExpectedNotes, NotesFoundWalksALongScoreOnce) {
  const auto rests = engraved("found_rests", R"(\score { \new Staff { R1 | R1 | \break R1 | R1 \bar "|." } \layout { } })");
  const auto notes = engraved("found_repeat", kRepeatInsidePage);
  ASSERT_EQ(rests.size(), 1u);
  ASSERT_EQ(notes.size(), 1u);
  std::vector<PageNotation> pages(30'000, rests[0]);
  EXPECT_FALSE(notes_found(pages).anywhere);
  pages.back() = notes[0];
  const NotesFound found = notes_found(pages);
  EXPECT_TRUE(found.page_end);
  EXPECT_TRUE(found.anywhere);
}

}  // namespace
}  // namespace shared::audio_tracker::anchors
