// The pages a transposition works on, typed by the user, and the texts its window and exports
// show: interval names, semitone labels, file-name stems and the notices.
#include <gtest/gtest.h>

#include "shared/src/score_transpose/pages.hpp"
#include "shared/src/score_transpose/texts.hpp"

namespace {

namespace st = shared::score_transpose;
namespace ts = shared::transposition_session;

// Each row is parsed against a ten-page score and must give either a selection or an error with
// its exact sentence. Typed numbers count from 1 but the stored set counts from 0, so "1, 3-5, 4"
// becomes {0, 2, 3, 4}, with the repeated 4 merged into the range.
TEST(TransposedPageSelection, ParsedOrRefusedWithItsSentence) {
  constexpr const char* kGrammar = "Use page numbers and ranges, like 1, 3-5.";
  struct Row {
    const char* name;
    const char* text;
    std::optional<std::set<std::size_t>> pages;  // none: all pages
    const char* error;                           // empty: accepted
  } rows[] = {
      {"empty", "", std::nullopt, ""},
      {"all in capitals, spaced", "  ALL ", std::nullopt, ""},
      {"all pages is no page", "all pages", std::nullopt, "\u201Call pages\u201D is not a page or range. Use page numbers and ranges, like 1, 3-5."},
      {"en dash range", "3\u20135", std::set<std::size_t>{2, 3, 4}, ""},
      {"list, range and repeat", "1, 3-5, 4", std::set<std::size_t>{0, 2, 3, 4}, ""},
      {"plus sign", "+2", std::set<std::size_t>{1}, ""},
      {"backwards", "5-3", std::nullopt, "The range 5-3 runs backwards: write it 3-5."},
      {"negative", "-2", std::nullopt, "Pages are numbered from 1."},
      {"negative after a comma", "1, - 2", std::nullopt, "Pages are numbered from 1."},
      {"zero", "0", std::nullopt, "Pages are numbered from 1."},
      {"past the end", "12", std::nullopt, "Page 12 is past the last page (10)."},
      {"empty part", "1,,3", std::nullopt, kGrammar},
      {"dangling range", "3-", std::nullopt, kGrammar},
      {"not a number", "x", std::nullopt, "\u201Cx\u201D is not a page or range. Use page numbers and ranges, like 1, 3-5."},
  };
  for (const Row& r : rows) {
    const auto got = st::PageSelection::parse(r.text, 10);
    // This reads the first character of the sentence, so a row must never leave error null; an
    // accepted row needs an empty string.
    if (*r.error) {
      // The assertion comes before std::get, which would throw on the other alternative. A failure
      // here also ends the test, so later rows do not run.
      ASSERT_TRUE(std::holds_alternative<st::PagesError>(got)) << r.name;
      EXPECT_EQ(std::get<st::PagesError>(got).message(), r.error) << r.name;
    } else {
      ASSERT_TRUE(std::holds_alternative<st::PageSelection>(got)) << r.name;
      // Optionals are compared whole: a blank entry or "all" must leave the set absent, and a set
      // listing all ten pages would not match.
      EXPECT_EQ(std::get<st::PageSelection>(got).pages, r.pages) << r.name;
    }
  }
  // The error keeps the bounds as numbers too, in the order and 1-based form they were typed: 5
  // and 3, not 4 and 2.
  const auto backwards = std::get<st::PagesError>(st::PageSelection::parse("5-3", 10));
  const auto* range = std::get_if<st::PagesError::Backwards>(&backwards.kind);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->first, 5u);
  EXPECT_EQ(range->last, 3u);
}

// Labels turn zero-based indexes back into page numbers and join neighbours: {0, 2, 3, 4} reads as
// 1, 3–5, while {1, 3} stays a list because page 3 is missing between them.
TEST(TransposedPageSelection, LabelsAndMembership) {
  struct Row {
    const char* name;
    st::PageSelection selection;
    const char* label;
  } rows[] = {
      {"all", {}, "All pages"},
      {"one", {std::set<std::size_t>{6}}, "Page 7"},
      {"runs", {std::set<std::size_t>{0, 2, 3, 4}}, "Pages 1, 3\u20135"},
      {"two apart", {std::set<std::size_t>{1, 3}}, "Pages 2, 4"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.selection.label(), r.label) << r.name;
  // With no set there is no upper bound, so even index 1000 belongs to the selection.
  EXPECT_TRUE(st::PageSelection{}.contains(1000));
  const st::PageSelection some{std::set<std::size_t>{1, 3}};
  EXPECT_TRUE(some.contains(3));
  EXPECT_FALSE(some.contains(2));
}

// From twelve semitones on, in either direction, the name stays at an octave while the label keeps
// the exact signed number: -14 gives "Down an octave" and "-14". Zero takes no sign.
TEST(TranspositionTexts, IntervalNamesAndLabels) {
  struct Row {
    int8_t semitones;
    const char* name;
    const char* label;
  } rows[] = {
      {0, "Concert pitch", "0"},          {-1, "Down a minor second", "-1"}, {2, "Up a major second", "+2"},
      {6, "Up a tritone", "+6"},           {7, "Up a perfect fifth", "+7"},    {-11, "Down a major seventh", "-11"},
      {12, "Up an octave", "+12"},         {100, "Up an octave", "+100"},      {-14, "Down an octave", "-14"},
      {-128, "Down an octave", "-128"},  // no magnitude in eight bits
  };
  // The cast to int makes a failure print the number, since int8_t streams as a character.
  for (const Row& r : rows) {
    EXPECT_EQ(ts::interval_name(r.semitones), r.name) << int(r.semitones);
    EXPECT_EQ(ts::semitones_label(r.semitones), r.label) << int(r.semitones);
  }
}

// The stem is the trimmed title, then one pair of parentheses holding the key and the pages,
// whichever are present. A blank title falls back to "Score", and selecting all pages adds
// nothing.
TEST(TranspositionTexts, ExportStems) {
  const st::PageSelection all{}, some{std::set<std::size_t>{1, 3, 4, 5}}, one{std::set<std::size_t>{1}};
  struct Row {
    const char* name;
    std::string title;
    std::optional<std::string> key;
    st::PageSelection selection;
    const char* stem;
  } rows[] = {
      {"blank title, semitones", " \t ", "+2", all, "Score (+2)"},
      {"trimmed", "  Sonata  ", std::nullopt, all, "Sonata"},
      {"key and pages", "Sonata", "D major", some, "Sonata (D major, pages 2, 4\u20136)"},
      {"pages only", "Sonata", std::nullopt, one, "Sonata (page 2)"},
      {"unicode blanks", "\u00A0\u2003Étude\u3000", "E\u266D major", all, "Étude (E\u266D major)"},
      // The title becomes one file-name component.
      {"separators", "../Songs/Blues\\Night", "+3", all, "..-Songs-Blues-Night (+3)"},
      {"control characters", "Tab\tand\nline\x01", std::nullopt, all, "Tab and line"},
  };
  // Inner tabs and line breaks become spaces, the trailing control character disappears, and both
  // kinds of slash turn into hyphens.
  for (const Row& r : rows) EXPECT_EQ(ts::export_stem(r.title, r.key, r.selection), r.stem) << r.name;
}

// The first count alone decides the grammar: 1 of 12 takes "is" and "it", while 0 takes the plural
// like 3 does.
TEST(TranspositionTexts, NoticesTakeTheSingularOnlyForOne) {
  EXPECT_EQ(ts::doubtful_bars_notice(1, 12),
            "1 of 12 bars is doubtful: the reader was not sure of it, so it would stay as printed, tinted, in the new "
            "key and in the exported PDF. Fix it by hand in the Bar Fixer and it moves with the rest.");
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(ts::doubtful_bars_notice(0, 40).rfind("0 of 40 bars are doubtful: the reader was not sure of them,", 0), 0u);
  EXPECT_NE(ts::doubtful_bars_notice(3, 40).find("starting from the first, and they move with the rest."),
            std::string::npos);
  EXPECT_EQ(ts::left_as_printed_notice(1), "1 bar could not be read, so it is shown as printed, tinted in the exported PDF too.");
  EXPECT_EQ(ts::left_as_printed_notice(0),
            "0 bars could not be read, so they are shown as printed, tinted in the exported PDF too.");
}

}  // namespace
