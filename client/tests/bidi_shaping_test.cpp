#include <gtest/gtest.h>

#include "client/src/bidi/bidi.hpp"
#include "client/src/bidi/utf.hpp"

namespace client::bidi {
namespace {

std::u32string U(std::string_view s) { return to_u32(s); }

TEST(BidiDirection, CharacterClasses) {
  EXPECT_EQ(dir_of(U'א'), Dir::Rtl);
  EXPECT_EQ(dir_of(0x0628), Dir::Rtl);
  EXPECT_EQ(dir_of(0x0661), Dir::Ltr);  // Arabic-Indic digit: numeric, not in the set
  EXPECT_EQ(dir_of(0x06F3), Dir::Ltr);
  EXPECT_EQ(dir_of(U'a'), Dir::Ltr);
  EXPECT_EQ(dir_of(U'7'), Dir::Ltr);
  EXPECT_EQ(dir_of(U'é'), Dir::Ltr);
  EXPECT_EQ(dir_of(U' '), Dir::Neutral);
  EXPECT_EQ(dir_of(U'('), Dir::Neutral);
  EXPECT_FALSE(is_rtl(0x0660));
  EXPECT_TRUE(is_rtl(0x10EC0));
  EXPECT_TRUE(is_rtl(0xFEFB));
}

TEST(BidiDirection, BaseSkipsDigits) {
  EXPECT_EQ(base_direction(U("123 שלום")), Dir::Rtl);
  EXPECT_EQ(base_direction(U("abc שלום")), Dir::Ltr);
  EXPECT_EQ(base_direction(U("")), Dir::Ltr);
  EXPECT_EQ(base_direction(U("42 !")), Dir::Ltr);
}

TEST(BidiShaping, ArabicFormsTable) {
  struct Case {
    const char* in;
    std::u32string out;
  };
  const Case cases[] = {
      {"ب", U"\uFE8F"},                      // lone letter: isolated
      {"بب", U"\uFE91\uFE90"},               // initial then final
      {"ببب", U"\uFE91\uFE92\uFE90"},        // medial in the middle
      {"اب", U"\uFE8D\uFE8F"},               // alef does not join forward
      {"لا", U"\uFEFB"},                     // lam-alef alone
      {"بلا", U"\uFE91\uFEFC"},              // after a dual-joining letter: final ligature
      {"ب\u064Eلا", U"\uFE91\u064E\uFEFB"},  // a vowel mark before the lam blocks the final form
      {"ب\u064Eب", U"\uFE91\u064E\uFE90"},   // marks are skipped when finding neighbours
      {"لؤ", U"\uFEDF\uFE86"},               // lam + waw-hamza: no ligature
      {"ء", U"\uFE80"},
      {"ـبـ", U"\u0640\uFE92\u0640"},  // tatweel joins on both sides
  };
  for (const auto& c : cases) EXPECT_EQ(shape_line(U(c.in)), c.out) << c.in;
}

TEST(BidiOrder, VisualOrderRuns) {
  // Base Ltr: Latin then reversed Hebrew; the space between an Ltr and an Rtl run takes the base.
  auto o = visual_order(U("ab אב"), Dir::Ltr);
  std::vector<VisualIndex> want = {{0, false}, {1, false}, {2, false}, {4, true}, {3, true}};
  EXPECT_EQ(o, want);
  EXPECT_TRUE(visual_order(U(""), Dir::Rtl).empty());
}

TEST(BidiReshape, Table) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"hello", "hello"},
      {"", ""},
      {"שלום", "םולש"},
      {"abc שלום", "abc םולש"},
      {"שלום abc 12", "abc 12 םולש"},
      {"12 שלום", "םולש 12"},  // base Rtl: the word shows left of the digits
      {"(שלום)", ")םולש("},    // parentheses keep their code points
      {"\nשלום", "\nםולש"},
      {"שלום\n", "םולש\n"},
      {"שלום\nabc", "םולש\nabc"},
  };
  for (const auto& c : cases) EXPECT_EQ(bidi_reshape(c.in), c.out) << c.in;
  EXPECT_EQ(to_u32(bidi_reshape("لا")), U"\uFEFB");
}

// A right-to-left face draws a mark over the glyph after it in the shown string, so a reversed
// word shows each mark just before its letter; a Latin face draws it over the glyph before it, so
// an accent typed after a Latin letter in a right-to-left line stays after that letter. The parts
// of an emoji or a flag keep their order.
TEST(BidiReshape, MarksAndSignsStayWithTheirLetters) {
  struct Case {
    const char* name;
    std::u32string in, out;
  };
  const Case cases[] = {
      // Hebrew with points: shin with qamats and shin dot, vav with holam.
      {"pointed Hebrew", U"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", U"\u05DD\u05B9\u05D5\u05DC\u05C1\u05B8\u05E9"},
      // Arabic with its vowels and tanwin, shaped then reversed.
      {"voweled Arabic", U"\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627",
       U"\uFE8E\u064B\uFE92\u064E\uFEA3\u0652\uFEAE\u064E\uFEE3"},
      // A lam-alef with a vowel on it.
      {"ligature and vowel", U"\u0644\u0627\u064E", U"\u064E\uFEFB"},
      // A decomposed accent and a letter with three marks in a right-to-left line.
      {"decomposed accent", U"\u05E9\u05DC\u05D5\u05DD e\u0301", U"e\u0301 \u05DD\u05D5\u05DC\u05E9"},
      {"stacked marks", U"\u05D0 a\u0301\u0323\u0302", U"a\u0301\u0323\u0302 \u05D0"},
      // An emoji with its skin tone, and a flag, after a Hebrew word.
      {"emoji with a modifier", U"\u05E9\u05DC\u05D5\u05DD \U0001F44D\U0001F3FD",
       U"\U0001F44D\U0001F3FD \u05DD\u05D5\u05DC\u05E9"},
      {"flag", U"\u05D0 \U0001F1EE\U0001F1F1", U"\U0001F1EE\U0001F1F1 \u05D0"},
      // A left-to-right line keeps its accent; the pointed Hebrew word in it is reversed.
      {"left-to-right line", U"e\u0301 \u05D0\u05B7", U"e\u0301 \u05B7\u05D0"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_u32(bidi_reshape(to_utf8(c.in))), c.out) << c.name;
}

TEST(BidiReshape, TextWithoutRightToLeftIsShownAsItself) {
  const std::string latin = "Sonata in G minor, second movement (Adagio), bars 1 to 48";
  const DisplayText shown = bidi_reshape(latin);
  EXPECT_FALSE(shown.owns());
  EXPECT_EQ(shown.data(), latin.data());  // that very text, not a copy
  EXPECT_EQ(shown.size(), latin.size());
  EXPECT_TRUE(bidi_reshape(std::string_view()).empty());

  std::string handed = latin;
  const char* bytes = handed.data();
  const std::string kept = bidi_reshape(std::move(handed));
  EXPECT_EQ(kept.data(), bytes);  // a temporary is moved through, never copied
  EXPECT_EQ(kept, latin);

  const DisplayText hebrew = bidi_reshape(std::string_view("abc שלום"));
  EXPECT_TRUE(hebrew.owns());
  EXPECT_EQ(hebrew, "abc םולש");
  EXPECT_EQ(bidi_reshape(std::string("שלום")), "םולש");  // an owned temporary is reshaped too
}

TEST(BidiReshape, HoldsRtlFastPath) {
  EXPECT_FALSE(holds_rtl(std::string_view("plain ascii text, with digits 123")));
  EXPECT_FALSE(holds_rtl(std::string_view("Ünïcødé ✓ 😀")));
  EXPECT_TRUE(holds_rtl(std::string_view("x ש")));
  EXPECT_TRUE(holds_rtl(std::string_view("\xEF\xBB\xBB")));  // U+FEFB
  // Read in place, the text gives the answer its decoded form gives, damaged text included.
  for (const std::string_view text : {
           std::string_view("\xE2\x80\xA6 \xE2\x9C\x93 \xE6\xBC\xA2"),  // … ✓ 漢
           std::string_view("\xC3\xD7\x90"),                                  // a lone lead, then א
           std::string_view("\xE0\xA0\xD7\x90"),                             // a cut sequence, then א
           std::string_view("\xD7"),                                          // א cut short
           std::string_view("\xF0\x9F\x98\x80\xD8\xA8"),                   // 😀 then ب
           std::string_view("\xFF\xFE abc"),
       }) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    EXPECT_EQ(holds_rtl(text), holds_rtl(std::u32string_view(to_u32(text))));
  }
}

TEST(Utf, ByteOffsetsAndCounts) {
  std::string s = "aé😀b";
  EXPECT_EQ(char_count(s), 4u);
  EXPECT_EQ(byte_offset(s, 2), 3u);
  EXPECT_EQ(byte_offset(s, 3), 7u);
  EXPECT_EQ(byte_offset(s, 9), s.size());
  EXPECT_EQ(to_utf8(to_u32(s)), s);
  EXPECT_EQ(to_u32("\xFF"), U"\uFFFD");
  EXPECT_EQ(to_upper_full(0xDF), U"SS");
  EXPECT_EQ(to_upper_full(U'é'), U"É");
}

}  // namespace
}  // namespace client::bidi
