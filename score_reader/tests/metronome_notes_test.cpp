// The note of a metronome mark engraved in the music font is read as the mark's beat unit, never as
// a note of the first bar, and the bar under it keeps only the notes the source writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/tests/lilypond_support.hpp"

namespace {

using namespace score_reader;

// Takes the first measure listed for staff 0 and stops there, whether or not its music could be
// read. An unread first bar therefore gives an empty list rather than the pitches of the second
// bar.
std::vector<int> first_bar_pitches(const notation::PageNotation& page) {
  std::vector<int> out;
  for (const auto& m : page.measures) {
    if (m.staff != 0) continue;
    if (const auto* r = notation::reading_of(m.music))
      for (const auto& n : r->notes) out.push_back(n.midi);
    break;
  }
  return out;
}

// Each case differs only in its \tempo command; the notes, key and metre stay the same, so one
// expected list of pitches serves them all.
TEST(MetronomeNotes, TheNoteOfAMarkSetInTheMusicFontIsItsBeatUnit) {
  struct Case {
    const char* name;
    const char* tempo;
    const char* unit;
    // Dots are counted apart from the unit: "8." is an eighth with one dot, not a unit of its own.
    uint8_t dots;
    uint32_t per_minute;
    // Empty when the \tempo command has no quoted text; the mark's note and number must not leak
    // into the words.
    const char* words;
  } cases[] = {
      {"metronome-quarter", R"(\tempo "Andante" 4 = 90)", "quarter", 0, 90, "Andante"},
      {"metronome-dotted-eighth", R"(\tempo "Vivace" 8. = 132)", "eighth", 1, 132, "Vivace"},
      {"metronome-half", R"(\tempo 2 = 60)", "half", 0, 60, ""},
      {"metronome-dotted-quarter", R"(\tempo 4. = 72)", "quarter", 1, 72, ""},
      {"metronome-sixteenth", R"(\tempo "Lento" 16 = 100)", "16th", 0, 100, "Lento"},
  };
  std::vector<std::pair<std::string, std::string>> sources;
  for (const Case& c : cases)
    sources.emplace_back(c.name, std::string(R"({ \clef treble \key f \major \time 3/4 )") + c.tempo +
                                     R"( a'4 bes' c'' | d''2 c''4 | bes'2. \bar "|." })");
  // The results come back in the order of the sources, which lets the loop below pair engraved[i]
  // with cases[i].
  auto engraved = lilypond_test::engrave_all(sources);
  ASSERT_EQ(engraved.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto pdf = pdf::ScorePdf::load(engraved[i].pdf);
    ASSERT_TRUE(pdf.has_value());
    auto pages = page_reading::read_score(*pdf);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].tempos.size(), 1u);
    const auto& t = pages[0].tempos[0];
    ASSERT_TRUE(t.metronome.has_value()) << t.words;
    EXPECT_EQ(t.metronome->unit.view(), c.unit);
    EXPECT_EQ(t.metronome->dots, c.dots);
    EXPECT_EQ(t.metronome->per_minute, c.per_minute);
    EXPECT_EQ(t.words, c.words);
    // The first bar is a' bes' c'', which is 69, 70, 72 in MIDI. A metronome note mistaken for
    // music of the bar would add a fourth pitch.
    EXPECT_EQ(first_bar_pitches(pages[0]), (std::vector<int>{69, 70, 72}));
  }
}

}  // namespace
