// The f32/f64 formatter: the shortest text that reads back to the same value, held to rows, random
// values and independent shortest digits, and the reader rounding to the nearest f32.
#include "base/src/json_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Checks the number formatter from several sides. Fixed rows pin the exact text, and random bit
// patterns must come back unchanged after parsing. Parsing back goes through strtof and strtod, so
// the formatter is not judged by the JSON reader alone. A separate test reads texts at the edges
// of the float range, and the last one reduces formatted text to digits and an exponent and
// compares them with a file of vectors, which shows that the text is shortest and not merely
// exact.
TEST(JsonFloat, F32ShortestRoundTripWithPointZero) {
  struct Row {
    float v;
    const char* text;
  };
  // In these rows 1e-6 and 1e12 are still written plainly, while 1e-7 and 1e13 take an exponent.
  // Plain forms keep at least one decimal, so 1.0 does not become 1.
  const Row rows[] = {
      {0.1f, "0.1"},
      {1.0f, "1.0"},
      {1e-7f, "1e-7"},
      {3.4028235e38f, "3.4028235e38"},
      {-0.0f, "-0.0"},
      {0.0f, "0.0"},
      {16777216.0f, "16777216.0"},
      {16777217.0f, "16777216.0"},  // not representable: the nearest float
      {1e-6f, "0.000001"},
      {1.5e-6f, "0.0000015"},
      {0.3f, "0.3"},
      {2.5f, "2.5"},
      {-1.5f, "-1.5"},
      {100.0f, "100.0"},
      {20.0f, "20.0"},
      {123456.79f, "123456.79"},
      {9999999.0f, "9999999.0"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e13"},
      {1.2345678e13f, "1.2345678e13"},
      {1.17549435e-38f, "1.1754944e-38"},
      {1e-45f, "1e-45"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {0.2f + 0.1f, "0.3"},
      {1.0f / 3.0f, "0.33333334"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(base::json::format_f32(r.v), r.text) << r.text;
    if (std::isfinite(r.v)) {
      const float back = std::strtof(base::json::format_f32(r.v).c_str(), nullptr);
      // Compares bytes because == holds -0.0 and 0.0 equal and would miss a lost sign.
      EXPECT_EQ(std::memcmp(&back, &r.v, 4), 0) << r.text;
    }
  }
}

// The writer option that signs positive exponents changes only those: plain forms and negative
// exponents are as without it.
TEST(JsonFloat, ExponentPlusSignsOnlyPositiveExponents) {
  struct Row {
    std::vector<float> v;
    const char* plain;
    // Ends in an underscore because signed is a keyword.
    const char* signed_;
  };
  const Row rows[] = {
      {{2e13f}, "[2e13]", "[2e+13]"},
      {{3.4028235e38f, 1.5e-7f}, "[3.4028235e38,1.5e-7]", "[3.4028235e+38,1.5e-7]"},
      {{0.5f, 1e12f, -2e20f}, "[0.5,1000000000000.0,-2e20]", "[0.5,1000000000000.0,-2e+20]"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(base::json::write(r.v), r.plain);
    EXPECT_EQ(base::json::write(r.v, base::json::WriteOptions{true}), r.signed_);
    EXPECT_EQ(base::json::read<std::vector<float>>(r.signed_).value(), r.v);
  }
}

TEST(JsonFloat, F64InItsOwnShortestForm) {
  struct Row {
    double v;
    const char* text;
  };
  // The switch to an exponent comes elsewhere than for f32: 1e-5 is plain but 1e-6 is not, and 16
  // integer digits are plain while 1e16 is not. A float widened to double prints the digits the
  // double needs, so 0.1f gives 0.10000000149011612.
  const Row rows[] = {
      {0.1, "0.1"},
      {1.0, "1.0"},
      {-0.0, "-0.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {1234567890123456.0, "1234567890123456.0"},
      {1e16, "1e16"},
      {1.234e16, "1.234e16"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
      {2.718281828459045, "2.718281828459045"},
  };
  for (const auto& r : rows) EXPECT_EQ(base::json::format_f64(r.v), r.text) << r.text;
}

TEST(JsonFloat, RandomF32AndF64RoundTrip) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 200000; ++i) {
    // Random bits rather than random numbers spread the samples over all exponents, subnormals
    // included.
    const uint32_t bits = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, 4);
    // About one pattern in 256 has all its exponent bits set and is an infinity or a NaN, which
    // has no JSON number.
    if (!std::isfinite(f)) continue;
    const std::string s = base::json::format_f32(f);
    const float back = std::strtof(s.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&back, &f, 4), 0) << s;
    // And the JSON reader reads it back to the same float.
    auto r = base::json::read<float>(s);
    ASSERT_TRUE(r.has_value()) << s;
    ASSERT_EQ(std::memcmp(&*r, &f, 4), 0) << s;
  }
  for (int i = 0; i < 50000; ++i) {
    const uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, 8);
    if (!std::isfinite(d)) continue;
    const std::string s = base::json::format_f64(d);
    const double back = std::strtod(s.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&back, &d, 8), 0) << s;
  }
}

TEST(JsonFloat, ReadingRoundsToTheNearestF32) {
  EXPECT_EQ(*base::json::read<float>("0.1"), 0.1f);
  EXPECT_EQ(*base::json::read<float>("3.4028235e38"), std::numeric_limits<float>::max());
  // The largest float is about 3.40282347e38, and halfway from there to 2^128 is about
  // 3.40282357e38. This text lies just below that midpoint, so it rounds down and not to infinity.
  EXPECT_EQ(*base::json::read<float>("3.40282356e38"), std::numeric_limits<float>::max());
  // Too large for f32 but not for f64, so it becomes infinity and not an error.
  EXPECT_EQ(*base::json::read<float>("1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(*base::json::read<float>("-1e39"), -std::numeric_limits<float>::infinity());
  // This is 2^24 + 1, midway between two floats, and the tie goes to the even one.
  EXPECT_EQ(*base::json::read<float>("16777217"), 16777216.0f);
  EXPECT_EQ(*base::json::read<double>("-5"), -5.0);
}

// ---- the float formatter against independent shortest digits (golden/make_float_vectors.py:
// f64 from Python's repr, f32 from an exact search with fractions) ----

namespace {
// The significant digits and decimal exponent of a formatted number: "0.00015" -> ("15", -4).
std::pair<std::string, int> digits_of(std::string s) {
  if (!s.empty() && s[0] == '-') s.erase(0, 1);
  int exp = 0;
  const auto e = s.find('e');
  if (e != std::string::npos) {
    exp = std::stoi(s.substr(e + 1));
    s.resize(e);
  }
  const auto dot = s.find('.');
  const std::string ip = dot == std::string::npos ? s : s.substr(0, dot);
  const std::string fp = dot == std::string::npos ? "" : s.substr(dot + 1);
  std::string all = ip + fp;
  std::size_t lead = 0;
  while (lead < all.size() && all[lead] == '0') ++lead;
  // Moves the exponent to the first nonzero digit. For 0.00015 the joined digits are 000015 with
  // four leading zeros, giving 0 + 1 - 1 - 4 = -4; for 16777216.0 it is 0 + 8 - 1 - 0 = 7.
  const int exp10 = exp + static_cast<int>(ip.size()) - 1 - static_cast<int>(lead);
  std::string digits = all.substr(lead);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // A zero has no digits left here and gets one back; for 0.0 the exponent comes out as 0 + 1 - 1
  // - 2 = -2.
  return {digits.empty() ? "0" : digits, exp10};
}
}  // namespace

TEST(JsonFloat, DigitsAgreeWithAnIndependentShortestSearch) {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) + "/base/tests/golden/float_vectors.txt");
  std::string kind, bits, digits;
  int exp = 0, f32s = 0, f64s = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    ls >> kind >> bits >> digits >> exp;
    const uint64_t b = std::stoull(bits, nullptr, 16);
    std::string text;
    if (kind == "f32") {
      const uint32_t b32 = static_cast<uint32_t>(b);
      float f;
      std::memcpy(&f, &b32, 4);
      text = base::json::format_f32(f);
      ++f32s;
    } else {
      double d;
      std::memcpy(&d, &b, 8);
      text = base::json::format_f64(d);
      ++f64s;
    }
    const auto got = digits_of(text);
    ASSERT_EQ(got.first, digits) << line << " -> " << text;
    ASSERT_EQ(got.second, exp) << line << " -> " << text;
  }
  // If the file can't be opened the loop does not run at all, and these counts are what makes the
  // test fail then.
  EXPECT_GE(f32s, 3000);
  EXPECT_GE(f64s, 3000);
}
