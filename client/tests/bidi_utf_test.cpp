#include "client/src/bidi/utf.hpp"
#include "tests/support/run_tool.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace client::bidi;

// Decoding, counting and offsets step through damaged text the same way, so a caret computed
// from one never lands past what another produced.
TEST(BidiUtf, CountsAndOffsetsAgreeWithDecodingOnDamagedText) {
  const std::string cases[] = {"abc",
                               "\x80",
                               "a\x80"
                               "b",
                               "\xC3",
                               "\xE2\x82",
                               "\xF0\x9F\x98",
                               "\xC3\xA9\x80\x80",
                               "\xFF\xFE",
                               "\xED\xA0\x80"};
  std::mt19937 rng(7);
  std::vector<std::string> all(std::begin(cases), std::end(cases));
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    for (int k = int(rng() % 12); k > 0; --k) s.push_back(char(rng() % 2 ? 0x80 + rng() % 0x80 : rng() % 0x80));
    all.push_back(s);
  }
  for (const auto& s : all) {
    std::u32string u = to_u32(s);
    ASSERT_EQ(char_count(s), u.size()) << s;
    size_t last = 0;
    for (size_t k = 0; k <= u.size() + 1; ++k) {
      size_t off = byte_offset(s, k);
      ASSERT_LE(off, s.size());
      ASSERT_GE(off, last);
      if (k < u.size()) {
        ASSERT_EQ(to_u32(s.substr(off))[0], u[k]) << "char " << k;
      }
      last = off;
    }
    EXPECT_EQ(byte_offset(s, u.size()), s.size());
  }
}

// The Alphabetic property includes the Other_Alphabetic marks (vowel signs, for instance),
// compared with Perl's Unicode tables over the characters both versions assign.
TEST(BidiUtf, AlphabeticMatchesPerl) {
  const auto alphabetic = test_support::run_tool(
      {"perl", "-e",
       "for (0..0xFFFF) { next unless chr($_) =~ /\\p{Assigned}/; print \"$_\\n\" if chr($_) =~ /\\p{Alphabetic}/ }"});
  const auto assigned_run =
      test_support::run_tool({"perl", "-e", "for (0..0xFFFF) { print \"$_\\n\" if chr($_) =~ /\\p{Assigned}/ }"});
  ASSERT_TRUE(alphabetic.ok()) << alphabetic.err;
  ASSERT_TRUE(assigned_run.ok()) << assigned_run.err;
  std::set<char32_t> perl, assigned;
  for (const auto& line : alphabetic.out_lines()) perl.insert(char32_t(std::stoul(line)));
  for (const auto& line : assigned_run.out_lines()) assigned.insert(char32_t(std::stoul(line)));
  ASSERT_GT(perl.size(), 10000u);
  // Perl here carries Unicode 14; our tables are Unicode 15, which made these three combining
  // signs Other_Alphabetic.
  const std::set<char32_t> newer = {0x0C04, 0x0F82, 0x0F83};
  std::vector<uint32_t> differ;
  for (char32_t c : assigned)
    if (!newer.count(c) && is_alphabetic(c) != (perl.count(c) != 0)) differ.push_back(uint32_t(c));
  EXPECT_TRUE(differ.empty()) << differ.size() << " differ, the first U+" << std::hex
                              << (differ.empty() ? 0 : differ[0]);
  for (char32_t c : newer) EXPECT_TRUE(is_alphabetic(c));
  EXPECT_TRUE(is_alphabetic(U'\u093F'));  // DEVANAGARI VOWEL SIGN I, Other_Alphabetic
  EXPECT_TRUE(is_white_space(U'\u3000'));
}
