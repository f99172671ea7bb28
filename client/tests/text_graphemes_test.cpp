#include <gtest/gtest.h>

#include "client/src/text_graphemes/text_graphemes.hpp"

namespace client::text_graphemes {
namespace {

TEST(Graphemes, Boundaries) {
  EXPECT_EQ(boundaries(""), (std::vector<std::size_t>{0}));
  EXPECT_EQ(boundaries("ab"), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(boundaries("e\u0301x"), (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(boundaries("🇩🇪🇫🇷"), (std::vector<std::size_t>{0, 2, 4}));
  // family emoji joined by ZWJ is one cluster of five code points
  EXPECT_EQ(boundaries("👨\u200D👩\u200D👧"), (std::vector<std::size_t>{0, 5}));
  EXPECT_EQ(boundaries("\u05E9\u05C1\u05B8x"), (std::vector<std::size_t>{0, 3, 4}));  // Hebrew points
}

TEST(Graphemes, BackspaceAndDeleteTable) {
  struct Case {
    const char* text;
    std::size_t cursor;
    bool forward;
    const char* out;
    std::size_t out_cursor;
  };
  const Case cases[] = {
      {"a🇩🇪", 3, false, "a", 1},     // flag: both regional indicators go
      {"e\u0301", 2, false, "", 0},  // letter with combining accent
      {"ab", 0, false, "ab", 0},     // start of text: nothing
      {"ab", 2, true, "ab", 2},      // end of text: nothing
      {"a🇩🇪b", 1, true, "ab", 1},
      {"xe\u0301y", 2, false, "e\u0301y", 0},  // cursor inside a cluster: the cluster before it goes
      {"xe\u0301y", 2, true, "xy", 1},
      {"بَب", 2, false, "ب", 0},  // Arabic letter with its vowel mark
  };
  for (const auto& c : cases) {
    Edit e = c.forward ? delete_forward(c.text, c.cursor) : backspace(c.text, c.cursor);
    EXPECT_EQ(e.text, c.out) << c.text;
    EXPECT_EQ(e.cursor, c.out_cursor) << c.text;
  }
}

}  // namespace
}  // namespace client::text_graphemes
