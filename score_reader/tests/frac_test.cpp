#include "score_reader/src/frac.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "score_reader/src/geometry.hpp"
#include "score_reader/src/notation/json.hpp"

using score_reader::Frac;
using score_reader::FracLess;
using score_reader::notation::read_json;
using score_reader::notation::write_json;

namespace {
Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }
}  // namespace

TEST(Frac, ReducesByTheGreatestCommonDivisor) {
  struct Case { uint32_t n, d, rn, rd; };
  for (Case c : {Case{6, 8, 3, 4}, Case{0, 5, 0, 1}, Case{0, 0, 0, 0}, Case{7, 0, 1, 0}, Case{5, 0, 1, 0},
                 Case{4294967295u, 4294967295u, 1, 1}, Case{12, 4, 3, 1}}) {
    Frac f = F(c.n, c.d);
    EXPECT_EQ(f.num, c.rn) << c.n << "/" << c.d;
    EXPECT_EQ(f.den, c.rd) << c.n << "/" << c.d;
  }
}

TEST(Frac, ExactArithmetic) {
  EXPECT_EQ(F(1, 4) + F(1, 4), F(1, 2));
  EXPECT_EQ(F(1, 3) + F(1, 6), F(1, 2));
  EXPECT_EQ(F(3, 4) - F(1, 4), F(1, 2));
  EXPECT_EQ(F(1, 4) - F(1, 2), F(0, 1));  // saturates at zero
  EXPECT_EQ(F(1, 2) - F(1, 2), F(0, 1));
  EXPECT_EQ(F(3, 8) * F(2, 1), F(3, 4));
  EXPECT_EQ(F(3, 1).text(), "3/1");
  EXPECT_EQ(F(3, 4).debug(), "Frac { num: 3, den: 4 }");
}

// Results that do not fit in 32 bits come out close to the true value instead of wrapping.
TEST(Frac, OverflowRoundsInsteadOfWrapping) {
  Frac a = F(1, 4294967291u);  // a prime denominator
  Frac b = F(1, 4294967279u);  // another prime
  Frac sum = a + b;
  double exact = 1.0 / 4294967291.0 + 1.0 / 4294967279.0;
  EXPECT_NEAR(sum.to_double(), exact, exact * 1e-6);
  EXPECT_FALSE(Frac::checked_add(a, b).has_value());
  Frac big = F(4000000000u, 1) + F(4000000000u, 1);
  EXPECT_EQ(big, F(4294967295u, 1));  // saturates, not 8e9 mod 2^32
  Frac tiny = F(1, 4294967295u) * F(1, 2);
  EXPECT_EQ(tiny, F(1, 4294967295u));  // the closest fraction that fits
  EXPECT_FALSE(Frac::checked_mul(F(70000, 1), F(70000, 1)).has_value());
  EXPECT_EQ(Frac::checked_mul(F(3, 8), F(2, 1)), F(3, 4));
  EXPECT_EQ(Frac::checked_sub(F(1, 4), F(1, 2)), F(0, 1));
}

TEST(Frac, OrdersByValueWithZeroOverZeroKeptApart) {
  EXPECT_LT(F(1, 3), F(1, 2));
  EXPECT_GT(F(1, 0), F(1000, 1));
  // 0/0 ranks above every value and equal only to itself, so the order is a strict weak order.
  Frac nan = F(0, 0);
  EXPECT_GT(nan, F(1, 0));
  EXPECT_GT(nan, F(0, 1));
  EXPECT_FALSE(nan < nan);
  std::vector<Frac> v{F(1, 2), nan, F(0, 1), F(1, 0), F(1, 4), nan};
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<Frac>{F(0, 1), F(1, 4), F(1, 2), F(1, 0), nan, nan}));
  std::set<Frac, FracLess> s{F(1, 2), nan, F(1, 2), F(0, 1)};
  EXPECT_EQ(s.size(), 3u);
}

TEST(FracJson, WrittenAndReadAsARecord) {
  EXPECT_EQ(write_json(F(3, 4)), R"({"num":3,"den":4})");
  EXPECT_EQ(*read_json<Frac>(R"({"den":4,"num":3})"), F(3, 4));
  EXPECT_EQ(*read_json<Frac>(R"({"num":3,"den":4,"x":1})"), F(3, 4));
  EXPECT_EQ(*read_json<Frac>("[3,4]"), F(3, 4));
  struct Bad { const char* text; const char* error; };
  for (Bad b : {Bad{R"({"num":3})", "missing field `den`"},
                Bad{R"({"num":-1,"den":4})", "invalid value: integer `-1`, expected u32"},
                Bad{R"({"num":1.5,"den":2})", "invalid type"},
                Bad{R"({"num":1,"num":2,"den":2})", "duplicate field `num`"},
                Bad{R"("3/4")", "struct Frac"}}) {
    auto r = read_json<Frac>(b.text);
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_NE(r.error().find(b.error), std::string::npos) << r.error();
  }
}

// Read values are reduced so that field-wise equality is value equality.
TEST(FracJson, ReadValuesAreReduced) {
  EXPECT_EQ(*read_json<Frac>(R"({"num":2,"den":4})"), F(1, 2));
  EXPECT_EQ(*read_json<Frac>(R"({"num":6,"den":0})"), F(1, 0));
}

TEST(RectJson, WrittenWithFractionParts) {
  score_reader::Rect r{1.5f, 2.0f, 3.0f, 4.25f};
  EXPECT_EQ(write_json(r), R"({"left":1.5,"top":2.0,"right":3.0,"bottom":4.25})");
  EXPECT_EQ(*read_json<score_reader::Rect>(write_json(r)), r);
  score_reader::Rect bad{0, 0, 1.0f / 0.0f, 0};
  EXPECT_EQ(write_json(bad), R"({"left":0.0,"top":0.0,"right":null,"bottom":0.0})");
  EXPECT_FALSE(read_json<score_reader::Rect>(write_json(bad)).has_value());
}
