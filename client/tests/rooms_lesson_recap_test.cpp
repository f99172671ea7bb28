// The recap's text: its paragraphs, the audio pin sentence, title cleaning, the snapshot's file
// name and the replay window of a practice link.
#include <gtest/gtest.h>

#include "shared/src/lesson_recap/lesson_recap.hpp"

namespace shared::lesson_recap {
namespace {

// The page is an index from zero, while the summaries print it plus one. The shared default id is
// enough where a test does not look at creation times.
AudioPinLocation pin(std::optional<std::uint32_t> measure, std::uint16_t page, std::string id = "p") {
  return AudioPinLocation{std::move(id), measure, page};
}

TEST(RecapText, ParagraphsAppearOnlyWhenTheyHoldSomething) {
  // Tabs and line breaks inside a field become single spaces, and a field of spaces counts as
  // empty. Highlights and focus share a paragraph, split by one line break; the link and the
  // signature each follow a blank line.
  struct Case {
    const char* title;
    const char* highlights;
    const char* focus;
    const char* link;
    std::optional<std::string_view> teacher;
    const char* want;
  } cases[] = {
      {"Minuet", "", "", "", std::nullopt, "Great rehearsal today! Here is what we covered on Minuet:"},
      {"  \t", "", "", "", std::nullopt, "Great rehearsal today! Here is what we covered on Untitled Score:"},
      {"Minuet", "Bowing\tin bar 3\nand 4", "Slow scales", "", std::nullopt,
       "Great rehearsal today! Here is what we covered on Minuet:\n\nBowing in bar 3 and 4\n🎯 Focus for this week: Slow scales"},
      {"Minuet", "", "", "  https://tessaline.app/join/ab-cd ", std::nullopt,
       "Great rehearsal today! Here is what we covered on Minuet:\n\n[Open Score in Tessaline to Practice: "
       "https://tessaline.app/join/ab-cd]"},
      {"Minuet", "", "Tone", "", std::string_view("  Ms\nRuiz "),
       "Great rehearsal today! Here is what we covered on Minuet:\n\n🎯 Focus for this week: Tone\n\n— Ms Ruiz"},
      {"Minuet", "", "", "", std::string_view("   "), "Great rehearsal today! Here is what we covered on Minuet:"},
  };
  for (const auto& c : cases) {
    // The content is composed without pins and the highlights are set afterwards, so that the text
    // comes from the table and not from a pin summary.
    auto r = LessonRecapContent::compose(c.title, {}, c.focus, c.link, c.teacher);
    r.highlights_text = c.highlights;
    EXPECT_EQ(r.format_plain_text(), c.want) << c.title << "|" << c.highlights;
  }
  auto blank = LessonRecapContent::compose(" ", {}, "", "", std::string_view(" "));
  EXPECT_EQ(blank.score_title, kUntitledScore);
  // A blank teacher name becomes no name at all, so no line with a lone dash is printed.
  EXPECT_FALSE(blank.teacher_name);
}

TEST(RecapText, PinSummaryPlacesPinsByMeasureElseByPage) {
  // Places are sorted and named once: measures 5 and 3 give "3 & 5". As soon as one pin has a
  // measure, pages are left out, yet every pin still counts, so measure 3 plus a pin known only by
  // page gives "2 pins added to measure 3".
  struct Case {
    std::vector<AudioPinLocation> pins;
    std::optional<std::string> want;
  } cases[] = {
      {{}, std::nullopt},
      {{pin(std::nullopt, 1)}, "📌 1 audio phrasing pin added on page 2."},
      {{pin(std::nullopt, 0), pin(std::nullopt, 0), pin(std::nullopt, 3)}, "📌 3 audio phrasing pins added on pages 1 & 4."},
      {{pin(5, 0), pin(3, 2)}, "📌 2 audio phrasing pins added to measures 3 & 5."},
      {{pin(3, 0), pin(std::nullopt, 2)}, "📌 2 audio phrasing pins added to measure 3."},
      {{pin(3, 0), pin(3, 2)}, "📌 2 audio phrasing pins added to measure 3."},
  };
  for (const auto& c : cases) EXPECT_EQ(compose_audio_pins_summary(c.pins), c.want);
  EXPECT_EQ(join_and({}), "");
  EXPECT_EQ(join_and({4}), "4");
  EXPECT_EQ(join_and({1, 2, 5}), "1, 2 & 5");
  auto composed = LessonRecapContent::compose("Minuet", {pin(std::nullopt, 1)}, "", "", std::nullopt);
  EXPECT_EQ(composed.highlights_text, "📌 1 audio phrasing pin added on page 2.");
}

TEST(RecapText, LessonPinsAreThoseMadeSinceTheStart) {
  auto created = [](std::string_view id) -> std::uint64_t { return id.empty() ? 0 : std::stoull(std::string(id)); };
  std::vector<AudioPinLocation> pins{pin(1, 0, "100"), pin(2, 0, "200"), pin(3, 0, "")};
  // The ids here are plain numbers read as times, with 0 for an empty one; from 150 on only "200"
  // is left. The plus sign turns the lambda, which captures nothing, into a function pointer.
  auto since = lesson_pins(pins, 150, +created);
  ASSERT_EQ(since.size(), 1u);
  EXPECT_EQ(since[0].id, "200");
  EXPECT_EQ(lesson_pins(pins, 0, +created).size(), 2u);  // an id without a time is never kept
}

TEST(RecapText, ScoreTitlesAreCleaned) {
  // The extension goes in either case, unless nothing would remain, as with ".pdf". "op27" becomes
  // "Op. 27" because digits alone follow; "no5a" stays as it is, and "op" without a number gets no
  // dot. Capitals also work beyond ASCII, as in Élégie.
  struct Case {
    const char* raw;
    const char* want;
  } cases[] = {
      {"moonlight_sonata-op27.pdf", "Moonlight Sonata Op. 27"},
      {"Sonata No 5", "Sonata No. 5"},
      {"   ", "Untitled Score"},
      {"Etude OP.10 no5a.PDF", "Etude Op. 10 no5a"},
      {"etude op", "Etude Op"},
      {"nocturne no. 2", "Nocturne No. 2"},
      {".pdf", ".pdf"},
      {".zorv", ".zorv"},
      {"élégie.ZORV", "Élégie"},
      {"Bach  -  Air", "Bach Air"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_score_title(c.raw), c.want) << c.raw;
}

TEST(RecapText, SnapshotFileNames) {
  // A run of other characters becomes one underscore, so the dot and space in "Op. 27" give
  // "Op_27". Only ASCII letters and digits survive: a title without any falls back to "Score", and
  // "Élan" loses its first letter.
  EXPECT_EQ(recap_pdf_filename("Moonlight Sonata Op. 27"), "Moonlight_Sonata_Op_27_Rehearsal_Recap.pdf");
  EXPECT_EQ(recap_pdf_filename("李白"), "Score_Rehearsal_Recap.pdf");
  EXPECT_EQ(recap_pdf_filename(" -Élan- "), "lan_Rehearsal_Recap.pdf");
}

TEST(RecapText, ReplayWindowsInLinks) {
  // The old query and fragment are replaced, not extended.
  EXPECT_EQ(with_replay_window("https://tessaline.app/join/ab-cd?x=1#top", 5, 9),
            "https://tessaline.app/join/ab-cd?from=5&until=9");
  // The order of the keys is free, unknown ones are skipped and the last of a repeated key wins. A
  // start of 0, a start after the end, a sign or a number past 64 bits voids the window. So does
  // any piece without an equals sign, even the empty one after a final "&". A question mark behind
  // "#" starts no query.
  struct Case {
    const char* link;
    std::optional<ReplayWindow> want;
  } cases[] = {
      {"/join/ab-cd?until=20&x=y&from=10", ReplayWindow{10, 20}},
      {"/join/ab-cd?from=1&until=2&from=3&until=4", ReplayWindow{3, 4}},
      {"/join/ab-cd?from=0&until=2", std::nullopt},
      {"/join/ab-cd?from=5&until=2", std::nullopt},
      {"/join/ab-cd?from=5", std::nullopt},
      {"/join/ab-cd?from=a&until=2", std::nullopt},
      {"/join/ab-cd?from=+1&until=2", std::nullopt},
      {"/join/ab-cd?from=1&until=18446744073709551616", std::nullopt},
      {"/join/ab-cd?from=1&until=18446744073709551615", ReplayWindow{1, 18446744073709551615ull}},
      {"/join/ab-cd?from=1&flag&until=2", std::nullopt},
      {"/join/ab-cd?from=1&until=2&", std::nullopt},
      {"/join/ab-cd#?from=1&until=2", std::nullopt},
      {"/join/ab-cd", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_replay_window(c.link), c.want) << c.link;
}

TEST(RecapText, ReplayPositionIsTheFirstMarkInsideTheWindow) {
  // The marks are in ascending order and both ends of the window count. From 10 the first of the
  // two equal marks wins, index 1; for 11 to 19 the next mark is 20, already past the end, so
  // there is no position.
  std::vector<std::uint64_t> marks{5, 10, 10, 20, 40};
  EXPECT_EQ(replay_position(marks, {10, 30}), 1u);
  EXPECT_EQ(replay_position(marks, {11, 19}), std::nullopt);
  EXPECT_EQ(replay_position(marks, {40, 40}), 4u);
  EXPECT_EQ(replay_position({}, {1, 2}), std::nullopt);
}

}  // namespace
}  // namespace shared::lesson_recap
