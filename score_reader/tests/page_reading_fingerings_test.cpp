#include <gtest/gtest.h>

#include <set>

#include "score_reader/src/page_reading/fingerings.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "tests/support/pdf_builder.hpp"

namespace score_reader::page_reading {
namespace {

using notation::FingeringCategory;

// LilyPond's own page: fingering digits set as music-font glyphs over the notes (1 2 3 5, the
// chord's 1 3 5, then 4) and string numbers 2 and 3 in drawn rings.
TEST(PageReadingFingerings, LilyPondDigitsAndRingedStringNumbers) {
  auto pdf = pdf::ScorePdf::load(test_pdf::read_file(std::string(TESSALINE_SOURCE_DIR) +
                                                     "/score_reader/tests/corpus/lilypond-fingerings.pdf"));
  ASSERT_TRUE(pdf.has_value());
  const auto pages = read_score(*pdf);
  ASSERT_EQ(pages.size(), 1u);
  std::multiset<std::string> left, strings;
  for (const auto& f : pages[0].fingerings.fingerings) {
    EXPECT_EQ(f.staff_index, 0u);
    if (f.category == FingeringCategory::LeftHand) left.insert(f.text);
    if (f.category == FingeringCategory::StringNumber) {
      strings.insert(f.text);
      EXPECT_GT(f.rect.right - f.rect.left, 0.005f) << "the ring's box, not the digit's";
    }
  }
  EXPECT_EQ(left, (std::multiset<std::string>{"1", "1", "2", "3", "3", "4", "5", "5"}));
  EXPECT_EQ(strings, (std::multiset<std::string>{"2", "3"}));
  // The digits are the fingers', so no bar is refused for a tuplet number without its notes.
  ASSERT_EQ(pages[0].measures.size(), 3u);
  for (const auto& m : pages[0].measures) EXPECT_NE(notation::reading_of(m.music), nullptr) << m.x0;
}

page::Token digit(char d, float x0, float top) {
  return page::Token{std::nullopt, std::string(1, d), x0, top, x0 + 5, top + 7, 7, top + 7, true, false};
}

// Digits that are no fingerings: a bar number before the staff's first note, and the figures of
// a time signature stacked at the staff's start.
TEST(PageReadingFingerings, BarNumbersAndTimeSignatureFiguresAreNoFingers) {
  struct Case {
    const char* what;
    std::vector<page::Token> tokens;
    bool glyph_after;  // a music glyph just after the digits
    std::vector<std::string> fingers;
  } cases[] = {
      {"above the staff before the first note", {digit('3', 180, 88)}, false, {}},
      {"above the first note", {digit('3', 301, 88)}, false, {"3"}},
      {"two figures stacked at the start", {digit('4', 90, 103), digit('4', 90, 123)}, false, {"4"}},
      {"stacked, with a glyph right after", {digit('4', 90, 103), digit('4', 90, 123)}, true, {"4", "4"}},
      {"stacked, past nine spaces", {digit('4', 200, 103), digit('4', 200, 123)}, false, {"4", "4"}},
  };
  for (const Case& c : cases) {
    primitives::PagePrimitives prims;
    primitives::MusicGlyph head;
    head.x = 300.0f / 600;
    head.width = 12.0f / 600;
    head.y = 120.0f / 800;
    prims.glyphs.push_back(head);
    if (c.glyph_after) {
      primitives::MusicGlyph next = head;
      next.x = 97.0f / 600;
      prims.glyphs.push_back(next);
    }
    page::PageScene scene;
    scene.page_size = {600, 800};
    scene.staves.push_back(layout::StaffPt{100, 140, 50, 550, 10, 5});
    scene.prims = &prims;
    page::Mark m;
    m.staff = 0;
    m.glyph = 0;
    m.symbol = symbols::Symbol::head(symbols::Head::Black);
    scene.marks.push_back(m);
    scene.tokens = c.tokens;
    std::vector<std::string> fingers;
    for (const auto& f : page_fingerings(scene, split_runs(scene)).fingerings)
      if (f.category == FingeringCategory::LeftHand) fingers.push_back(f.text);
    EXPECT_EQ(fingers, c.fingers) << c.what;
  }
}

page::Token text(const char* s, float x0, float top) {
  const float w = 5.0f * float(std::string_view(s).size());
  return page::Token{std::nullopt, s, x0, top, x0 + w, top + 7, 7, top + 7, true, false};
}

// Letters that are fingers and letters of words, on a staff from y 100 to 140 (space 10).
TEST(PageReadingFingerings, FingerLettersAndTheThumbOutsideWords) {
  struct Case {
    const char* what;
    std::vector<page::Token> tokens;
    std::vector<std::string> left, right;
  } cases[] = {
      {"a thumb mark over a note", {text("T", 300, 80)}, {"T"}, {}},
      {"a capital T that starts a word", {text("T", 300, 80), text("he", 306, 80)}, {}, {}},
      {"a finger letter under a note", {text("i", 300, 150)}, {}, {"i"}},
      {"a letter that runs on into a word", {text("a", 300, 150), text("tempo", 307, 150)}, {}, {}},
      {"a row of finger letters", {text("p", 300, 150), text("i", 320, 150)}, {}, {"p", "i"}},
      {"a column of letters reaching far below the staff", {text("m", 300, 190), text("i", 300, 202)}, {}, {"m", "i"}},
      {"a lone letter as far below", {text("i", 300, 202)}, {}, {}},
  };
  for (const Case& c : cases) {
    page::PageScene scene;
    scene.page_size = {600, 800};
    scene.staves.push_back(layout::StaffPt{100, 140, 50, 550, 10, 5});
    scene.tokens = c.tokens;
    std::vector<std::string> left, right;
    for (const auto& f : page_fingerings(scene, split_runs(scene)).fingerings) {
      if (f.category == FingeringCategory::LeftHand) left.push_back(f.text);
      if (f.category == FingeringCategory::RightHand) right.push_back(f.text);
    }
    EXPECT_EQ(left, c.left) << c.what;
    EXPECT_EQ(right, c.right) << c.what;
  }
}

// A page of 600 × 800 points with one staff from y 100 to 140 (space 10) and music glyphs marked
// as string numbers.
TEST(PageReadingFingerings, StringNumberGlyphs) {
  struct Case {
    const char* what;
    std::uint32_t unicode;
    std::uint8_t number;
    float y;
    const char* text;  // none: no fingering
  } cases[] = {
      {"a circled three of the music font", 0xE836, 3, 90, "\u2462"},
      {"its number unknown", 0xE836, 0, 90, "\u2460"},
      {"a plain digit is a text fingering's, not this", '3', 3, 90, nullptr},
      {"thirteen spaces above the staff: on none", 0xE836, 3, -40, nullptr},
  };
  for (const Case& c : cases) {
    primitives::PagePrimitives prims;
    primitives::MusicGlyph g;
    g.unicode = c.unicode;
    g.x = 300.0f / 600;
    g.width = 8.0f / 600;
    g.y = c.y / 800;
    g.size = 10.0f / 800;
    prims.glyphs.push_back(g);
    page::PageScene scene;
    scene.page_size = {600, 800};
    scene.staves.push_back(layout::StaffPt{100, 140, 50, 550, 10, 5});
    scene.prims = &prims;
    page::Mark m;
    m.staff = 0;
    m.glyph = 0;
    m.symbol = symbols::Symbol::string_number(c.number);
    scene.marks.push_back(m);
    const auto found = page_fingerings(scene, {}).fingerings;
    if (!c.text) {
      EXPECT_TRUE(found.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.what;
    EXPECT_EQ(found[0].text, c.text) << c.what;
    EXPECT_EQ(found[0].category, FingeringCategory::StringNumber) << c.what;
    // The carried number gives the glyph's box; without it, a box half the glyph's width.
    const float width = (found[0].rect.right - found[0].rect.left) * 600;
    EXPECT_NEAR(width, c.number ? 8 + 2 * 1.2f : 4 + 2 * 0.8f, 0.01f) << c.what;
  }
}

}  // namespace
}  // namespace score_reader::page_reading
