#include "base/src/text_space.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/src/utf8.hpp"
#include "tests/support/run_tool.hpp"

namespace {

struct TrimCase {
  std::string text;
  std::string trimmed;
};

}  // namespace

TEST(TextSpace, TrimsEveryKindOfWhiteSpaceAtBothEnds) {
  const std::string nbsp = "\xC2\xA0", ideographic = "\xE3\x80\x80", thin = "\xE2\x80\x89", line_sep = "\xE2\x80\xA8",
                    next_line = "\xC2\x85";
  const TrimCase cases[] = {
      {"  Bach  ", "Bach"},
      {"\t\n Bach\r\n", "Bach"},
      {nbsp + "Bach" + nbsp, "Bach"},
      {ideographic + "巴赫" + ideographic, "巴赫"},
      {thin + line_sep + "Bach" + next_line, "Bach"},
      {"Bach" + nbsp + "Suite", "Bach" + nbsp + "Suite"},  // inner space stays
      {nbsp + ideographic + " ", ""},
      {"", ""},
      // Not white space: zero-width space U+200B, word joiner U+2060, a stray continuation byte,
      // and a truncated no-break space, which must not be cut in half.
      {"\xE2\x80\x8B"
       "Bach",
       "\xE2\x80\x8B"
       "Bach"},
      {"Bach\xE2\x81\xA0", "Bach\xE2\x81\xA0"},
      {"\xA0"
       "Bach",
       "\xA0"
       "Bach"},
      {"Bach\xC2", "Bach\xC2"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(base::trim_unicode_space(c.text)), c.trimmed) << c.text;
  EXPECT_TRUE(base::is_blank(nbsp + "\t" + ideographic));
  EXPECT_FALSE(base::is_blank(nbsp + "x"));
}

// Every code point is compared with Python's str.isspace(), whose set is Unicode's White_Space
// plus the four ASCII separators U+001C..U+001F, which are not white space in Unicode.
TEST(TextSpace, AgreesWithPythonOnEveryCodePoint) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const auto python = test_support::run_tool(
      {"python3", "-c",
       "print(','.join(str(c) for c in range(0x110000) if chr(c).isspace() and not 0x1C <= c <= 0x1F))"});
  ASSERT_EQ(python.status, 0) << python.err;
  const std::string& out = python.out;
  std::string ours;
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (!base::is_unicode_space(c)) continue;
    if (!ours.empty()) ours += ',';
    ours += std::to_string(uint32_t(c));
  }
  EXPECT_EQ(ours + "\n", out);
  // And the UTF-8 form of each is trimmed whole.
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (!base::is_unicode_space(c)) continue;
    EXPECT_EQ(base::trim_unicode_space(base::utf8_of(c) + "x" + base::utf8_of(c)), "x") << uint32_t(c);
  }
}
