/*
 * Checks how tempo marks are found in the text of a page and tied to a staff and a bar. The first
 * tests take single strings, for metronome marks and for tempo words. The PageTempos tests then
 * build a page of text runs in page fractions over two systems of two staves and look at which
 * runs join, which count as tempo and which staff gets them. The last test picks the bar that a
 * mark at a given x belongs to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/src/staff_marks/tempo.hpp"

namespace {

using score_reader::notation::PageNotation;
using score_reader::notation::Staff;
using score_reader::primitives::PagePrimitives;
using score_reader::primitives::TextRun;
namespace tempo = score_reader::tempo;

// This note sign takes four bytes in UTF-8, which matters wherever positions in the text are
// counted.
const char* kQuarter = "\U0001D15F";

TEST(Metronome, MarksAndTheirParts) {
  struct Case {
    std::string text;
    const char* unit;  // nullptr: no mark
    int dots;
    unsigned bpm;
  } cases[] = {
      {std::string(kQuarter) + " = 120", "quarter", 0, 120},
      {std::string(kQuarter) + ".= 96", "quarter", 1, 96},
      {std::string(kQuarter) + " . = 96", "quarter", 1, 96},
      {std::string(kQuarter) + "..=60", "quarter", 2, 60},
      {std::string("\U0001D15E") + "\U0001D16D = 60", "half", 1, 60},
      {std::string("\U0001D161=ca. 132"), "16th", 0, 132},
      {std::string(kQuarter) + " = c.100", "quarter", 0, 100},
      {std::string(kQuarter) + " = ca 100", "quarter", 0, 100},
      {std::string(kQuarter) + " = circa 100", "quarter", 0, 100},
      {std::string(kQuarter) + " = 060", "quarter", 0, 60},
      {std::string(kQuarter) + " = 8", nullptr, 0, 0},
      {std::string(kQuarter) + " = 1200", nullptr, 0, 0},
      {"q = 120", nullptr, 0, 0},
      {"   = 120", nullptr, 0, 0},
      {std::string(kQuarter) + " 120", nullptr, 0, 0},
  };
  // Numbers of one or four digits are no tempo, a leading zero is dropped, and "ca.", "c." and
  // "circa" may stand before the number. The unit must be a note sign: the letter q or bare spaces
  // give no mark.
  for (const auto& c : cases) {
    auto m = tempo::parse_metronome(c.text);
    if (!c.unit) {
      EXPECT_FALSE(m) << c.text;
      continue;
    }
    ASSERT_TRUE(m) << c.text;
    EXPECT_EQ(std::get<0>(*m).unit.view(), c.unit) << c.text;
    EXPECT_EQ(std::get<0>(*m).dots, c.dots) << c.text;
    EXPECT_EQ(std::get<0>(*m).per_minute, c.bpm) << c.text;
  }
  std::string t = std::string("Allegro (") + kQuarter + " = 132)";
  auto m = tempo::parse_metronome(t);
  ASSERT_TRUE(m);
  // The tuple also holds the byte range of the mark. "Allegro (" takes 9 bytes, so the mark starts
  // at 9, and it ends just before the closing bracket.
  EXPECT_EQ(std::get<1>(*m), 9u);
  EXPECT_EQ(std::get<2>(*m), t.size() - 1);
}

TEST(TempoWords, WholeWordsAfterLowerCasingAndLigatures) {
  // A digit ends a word, so "Allegro132" counts, but a further letter does not, so "Allegros"
  // fails. The last refused word spells "Rist", which must not pass for "rit".
  for (const char* yes : {"rit.", "a tempo", "Più mosso", "Tempo I", "L\u2019istesso tempo", "ALLEGRO", "Allegro132",
                          "Mae\uFB06oso", "Pre\uFB06o", "Pre\uFB06issimo"})
    EXPECT_TRUE(tempo::has_tempo_word(yes)) << yes;
  for (const char* no : {"Swing", "Allegros", "", "Dolce", "Ri\uFB06"}) EXPECT_FALSE(tempo::has_tempo_word(no)) << no;
  EXPECT_EQ(tempo::expand_ligatures("\uFB00\uFB01\uFB02\uFB03\uFB04\uFB05\uFB06x"), "fffiflffifflststx");
}

PagePrimitives page_with(std::vector<TextRun> runs) {
  PagePrimitives p;
  p.page_size = {600, 800};
  p.texts = std::move(runs);
  return p;
}

// A staff whose top line is at 0.2 of the page and 40 points high: m = 10 points.
std::vector<Staff> two_systems() {
  return {Staff{0.2f, 0.25f, 0.1f, 0.9f, 0, {}}, Staff{0.3f, 0.35f, 0.1f, 0.9f, 0, {}},
          Staff{0.6f, 0.65f, 0.1f, 0.9f, 1, {}}, Staff{0.7f, 0.75f, 0.1f, 0.9f, 1, {}}};
}

TextRun run(std::string text, float left, float bottom, float right = -1) {
  // The baseline side is given and the top follows from a height of 12 points. A negative right
  // edge means a run a tenth of the page wide.
  float h = 12.0f / 800;
  return TextRun{std::move(text), left, bottom - h, right < 0 ? left + 0.1f : right, bottom, h};
}

TEST(PageTempos, WordsAndMarksOnTheTopStaffOfTheSystem) {
  // "Allegro" ends at 0.22 and the bracket starts at 0.23, a gap of 6 points, so the two join into
  // one mark. "Swing" stands 90 points from the lower metronome mark and is no tempo word, so it
  // is dropped.
  auto p = page_with({run("Allegro", 0.12f, 0.19f), run(std::string("(") + kQuarter + " = 132)", 0.23f, 0.19f),
                      run(std::string(kQuarter) + " = 80", 0.5f, 0.59f), run("Swing", 0.3f, 0.58f, 0.35f)});
  auto marks = tempo::page_tempos(p, two_systems());
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].staff, 0u);
  // The metronome part and its brackets are taken out of the words, and x is the left edge of the
  // first run.
  EXPECT_EQ(marks[0].words, "Allegro");
  ASSERT_TRUE(marks[0].metronome);
  EXPECT_EQ(marks[0].metronome->per_minute, 132u);
  EXPECT_FLOAT_EQ(marks[0].x, 0.12f);
  EXPECT_EQ(marks[1].staff, 2u);
  EXPECT_EQ(marks[1].words, "");
  EXPECT_EQ(marks[1].metronome->unit.view(), "quarter");
}

TEST(PageTempos, JoiningRunsOnOneLine) {
  // h = 12 points: gaps of 0.6, 3.6 and 8.4 points. Apart, "rit" is a mark by itself and
  // "ardando" is no tempo word.
  float h = 12.0f / 600;
  // Here the text height is a fraction of the page width, 12 / 600 = 0.02, because the gaps run
  // along x, whereas run() divides it by the page height.
  for (auto [gap, expect] : {std::pair{0.05f, "ritardando"}, std::pair{0.3f, "rit ardando"}, std::pair{0.7f, "rit"}}) {
    auto p = page_with({run("rit", 0.2f, 0.19f, 0.25f), run("ardando", 0.25f + gap * h, 0.19f)});
    auto marks = tempo::page_tempos(p, two_systems());
    ASSERT_EQ(marks.size(), 1u) << gap;
    EXPECT_EQ(marks[0].words, expect) << gap;
  }
}

TEST(PageTempos, PlacementAboveTheSystem) {
  // m = 0.25 * 800 * 0.05 = 10 points; the top line of system 2 is at 480 points.
  struct Case {
    float bottom_pts;
    // The limits lie about 8 m above the top line and half an m below it: 79 points above is taken
    // and 81 is not, 4 below is taken and 6 is not.
    std::optional<std::size_t> staff;
  } cases[] = {{480 - 79, 2},           {480 - 81, std::nullopt}, {480 + 4, 2},
               {480 + 6, std::nullopt}, {400, std::nullopt},      {470, 2}};
  for (auto c : cases) {
    auto p = page_with({run("Andante", 0.2f, c.bottom_pts / 800)});
    auto marks = tempo::page_tempos(p, two_systems());
    if (!c.staff) {
      // Text out of reach of this system may still be given to another staff, so only staff 2 is
      // ruled out.
      EXPECT_TRUE(marks.empty() || marks[0].staff != 2u) << c.bottom_pts;
    } else {
      ASSERT_EQ(marks.size(), 1u) << c.bottom_pts;
      EXPECT_EQ(marks[0].staff, *c.staff) << c.bottom_pts;
    }
  }
  // Between the systems, the text goes to the lower system.
  auto p = page_with({run("Lento", 0.2f, 0.52f)});
  auto marks = tempo::page_tempos(p, two_systems());
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].staff, 2u);
}

TEST(PageTempos, LigatureWordsAreFoundAndSpelledOut) {
  auto p = page_with({run("Mae\uFB06oso", 0.2f, 0.19f), run("Pre\uFB06o", 0.2f, 0.59f)});
  auto marks = tempo::page_tempos(p, two_systems());
  ASSERT_EQ(marks.size(), 2u);
  // The mark carries the spelled-out word, not the ligature of the page, so later comparisons see
  // plain letters.
  EXPECT_EQ(marks[0].words, "Maestoso");
  EXPECT_FALSE(marks[0].metronome);
  EXPECT_EQ(marks[1].words, "Presto");
}

TEST(PageTempos, NothingWithoutScaleOrStavesOrForExcludedRuns) {
  auto p = page_with({run("Allegro", 0.2f, 0.19f)});
  EXPECT_TRUE(tempo::page_tempos(p, {}).empty());
  auto unscaled = p;
  // With a page width of zero, distances can't be turned into points, so no marks are given.
  unscaled.page_size = {0, 800};
  EXPECT_TRUE(tempo::page_tempos(unscaled, two_systems()).empty());
  // One flag per text run; a flagged run is passed over even though its words and place would make
  // a mark.
  p.text_unmapped = {true};
  EXPECT_TRUE(tempo::page_tempos(p, two_systems()).empty());
}

TEST(BarUnder, RealBarsOfTheStaff) {
  using score_reader::notation::Measure;
  using score_reader::notation::Ok;
  PageNotation page = PageNotation::empty(600, 800);
  page.staves = two_systems();
  auto bar = [](uint64_t staff, float x0, float x1, bool read) {
    Measure m;
    m.staff = staff;
    m.x0 = x0;
    m.x1 = x1;
    // Only a bar given Ok counts as read here; the others keep the state a new Measure starts
    // with.
    if (read) m.music = Ok{};
    return m;
  };
  // The empty stretch after the last bar line of staff 0, and staff 1 holding only such a stretch.
  page.measures = {bar(0, 0.1f, 0.4f, true), bar(0, 0.4f, 0.8f, true), bar(0, 0.8f, 0.9f, false),
                   bar(1, 0.1f, 0.9f, false)};
  EXPECT_EQ(tempo::bar_under(page, 0, 0.2f), 0u);
  // An x on the line between two bars belongs to the bar on its right.
  EXPECT_EQ(tempo::bar_under(page, 0, 0.4f), 1u);
  // Index 2 covers this x but was not read, so the last read bar before it is taken, as it is for
  // an x beyond the staff's end. A staff with no read bar gives nothing.
  EXPECT_EQ(tempo::bar_under(page, 0, 0.85f), 1u);
  EXPECT_EQ(tempo::bar_under(page, 0, 0.95f), 1u);
  EXPECT_FALSE(tempo::bar_under(page, 1, 0.2f));
}

}  // namespace
