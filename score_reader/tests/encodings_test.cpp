#include "score_reader/src/pdf/fonts/encodings.hpp"
#include "tests/support/run_tool.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace score_reader::pdf::fonts;

namespace {

// Python's cp1252 and mac_roman codecs: one line per code, "-" where the codec has no character.
std::vector<std::string> python_table(const char* codec, bool& ran) {
  const auto python =
      test_support::run_tool({"python3", "-c",
                              "import sys\nfor b in range(256):\n try: print(ord(bytes([b]).decode(sys.argv[1])))\n "
                              "except Exception: print('-')",
                              codec});
  std::vector<std::string> lines = python.out_lines();
  ran = python.status == 0 && lines.size() == 256;
  return lines;
}

void compare_with_python(BaseEncoding e, const char* codec, std::initializer_list<int> differing) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  bool ran = false;
  auto ref = python_table(codec, ran);
  ASSERT_TRUE(ran) << "python3 did not give the " << codec << " table (run scripts/install-deps)";
  int compared = 0;
  for (int code = 0x20; code < 256; ++code) {
    if (code == 0x7F || std::find(differing.begin(), differing.end(), code) != differing.end()) continue;
    auto ours = base_char(e, uint8_t(code));
    if (ref[code] == "-") {
      EXPECT_FALSE(ours.has_value()) << codec << " " << code;
      continue;
    }
    ASSERT_TRUE(ours.has_value()) << codec << " code " << code;
    EXPECT_EQ(uint32_t(*ours), uint32_t(std::stoul(ref[code]))) << codec << " code " << code;
    ++compared;
  }
  EXPECT_GT(compared, 200);
}

}  // namespace

// The PDF forms of these encodings differ from the platform code pages in a few places: WinAnsi
// names 0xA0 "space" and 0xAD "hyphen"; MacRoman names 0xCA "space" and its 0xDB is the currency
// sign.
TEST(Encodings, WinAnsiAgainstPythonCp1252) { compare_with_python(BaseEncoding::WinAnsi, "cp1252", {0xA0, 0xAD}); }
TEST(Encodings, MacRomanAgainstPythonMacRoman) {
  compare_with_python(BaseEncoding::MacRoman, "mac_roman", {0xCA, 0xDB});
}

TEST(Encodings, StandardAndGlyphNames) {
  EXPECT_EQ(base_char(BaseEncoding::Standard, 0x27), U'\u2019');
  EXPECT_EQ(base_char(BaseEncoding::Standard, 0x60), U'\u2018');
  EXPECT_EQ(base_char(BaseEncoding::Standard, 0xAE), U'\uFB01');
  EXPECT_EQ(base_char(BaseEncoding::Standard, 0xFB), U'\u00DF');
  EXPECT_EQ(base_char(BaseEncoding::Standard, 0xD0), U'\u2014');
  EXPECT_FALSE(base_char(BaseEncoding::Standard, 0xA0).has_value());
  EXPECT_FALSE(base_char(BaseEncoding::Standard, 0x10).has_value());
  EXPECT_EQ(glyph_char("uni266F"), U'\u266F');
  EXPECT_EQ(glyph_char("u1D15F"), U'\U0001D15F');
  EXPECT_EQ(glyph_char("Euro"), U'\u20AC');
  EXPECT_FALSE(glyph_char("noteheads.s2").has_value());
  EXPECT_FALSE(glyph_char("uniD800").has_value());
  EXPECT_FALSE(glyph_char("uni26").has_value());
  Encoding enc;
  enc.base = "WinAnsiEncoding";
  enc.differences[0x41] = "Euro";
  enc.differences[0x42] = "noteheads.s2";
  EXPECT_EQ(decode(enc,
                   "A\x80"
                   "BC"),
            U"\u20AC\u20AC"
            U"BC");  // an unknown name keeps the base
  Encoding none;
  EXPECT_EQ(decode(none, "\xE9"), U"\u00E9");  // no base: the character of the same number
}
