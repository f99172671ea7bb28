/*
 * Holds percent decoding and the two encoders to tables of exact results, then to properties over
 * many inputs. Decoding copies malformed escapes unchanged and puts U+FFFD where the decoded bytes
 * are not UTF-8, so its result is always expected to be valid text. The encoders differ in what
 * they keep: one only the unreserved characters, the other also the punctuation a path segment may
 * hold.
 */
#include "base/src/percent.hpp"

#include <gtest/gtest.h>

#include <random>

#include "base/src/utf8.hpp"

namespace {

// Views carry their length, which lets a row hold a zero byte, as the one for %00x does.
struct Case {
  std::string_view in;
  std::string_view out;
};

TEST(PercentDecode, Table) {
  const Case cases[] = {
      {"", ""},
      {"/Users/ana/Song%20Book.pdf", "/Users/ana/Song Book.pdf"},
      {"/tmp/x%41.pdf", "/tmp/xA.pdf"},
      {"%e2%82%ac", "\xE2\x82\xAC"},  // the euro sign, lower-case digits
      {"%E2%82%AC", "\xE2\x82\xAC"},
      {"%ff", "\xEF\xBF\xBD"},  // not UTF-8: U+FFFD
      {"%C3", "\xEF\xBF\xBD"},  // a truncated sequence
      {"100%2", "100%2"},       // trailing %2 copied
      {"%", "%"},
      {"50%", "50%"},
      {"%zz%4", "%zz%4"},
      {"%%41", "%A"},  // the first % has no digits after it
      {"a+b", "a+b"},  // + is not a space here
      {"%2B", "+"},
      {"%00x", std::string_view("\0x", 2)},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::percent_decode(c.in), c.out) << c.in;
}

TEST(PercentDecode, ArbitraryInputGivesValidText) {
  // The fixed seed gives the same strings on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  // The percent sign is listed twice to be drawn more often, beside hex digits, a non-digit and
  // bytes that are not UTF-8 alone. With no terminating zero, sizeof is exactly the number of
  // choices.
  const char alphabet[] = {'%', '%', 'f', 'F', '0', '9', 'g', '+', 'a', '\x80', '\xff', '\xc3'};
  for (int k = 0; k < 2000; ++k) {
    std::string s;
    for (int i = 0, n = int(rng() % 10); i < n; ++i) s += alphabet[rng() % sizeof alphabet];
    EXPECT_TRUE(base::utf8_valid(base::percent_decode(s))) << s;
  }
}

TEST(PercentEncode, UnreservedSet) {
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"rock & roll", "rock%20%26%20roll"},
      {"caf\xC3\xA9", "caf%C3%A9"},  // one group per UTF-8 byte, upper-case digits
      {"a/b?c=d+e%", "a%2Fb%3Fc%3Dd%2Be%25"},
      {"!*'()", "%21%2A%27%28%29"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::percent_encode_unreserved(c.in), c.out) << c.in;
}

TEST(PercentEncode, PathSegment) {
  const Case cases[] = {
      {"ABC123XYZ", "ABC123XYZ"},  // a room code stays as it is
      {"ana maria", "ana%20maria"},
      {"a/b", "a%2Fb"},
      {"100%", "100%25"},
      {"back\\slash", "back%5Cslash"},
      {"Jos\xC3\xA9", "Jos%C3%A9"},
      {"q?x#y", "q%3Fx%23y"},
      {"<\"`{}>", "%3C%22%60%7B%7D%3E"},
      {"tab\there", "tab%09here"},
      {"\x7f", "%7F"},
      {"!$&'()*+,;=:@[]^|~-._", "!$&'()*+,;=:@[]^|~-._"},  // kept by the URL Standard
  };
  for (const auto& c : cases) EXPECT_EQ(base::percent_encode_path_segment(c.in), c.out) << c.in;
}

TEST(PercentEncode, RoundTripsThroughDecode) {
  // The samples must be valid UTF-8: decoding would turn a stray byte such as 0xff into U+FFFD and
  // the round trip would not hold.
  const std::string samples[] = {"rock & roll", "caf\xC3\xA9 50%", "a+b/c\\d", "\xF0\x9F\x8E\xB5"};
  for (const auto& s : samples) {
    EXPECT_EQ(base::percent_decode(base::percent_encode_unreserved(s)), s);
    EXPECT_EQ(base::percent_decode(base::percent_encode_path_segment(s)), s);
  }
}

}  // namespace
