#include "score_reader/src/frac.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <map>
#include <numeric>
#include <set>
#include <vector>

#include "score_reader/src/geometry.hpp"
#include "score_reader/src/notation/json.hpp"
#include "tests/support/run_tool.hpp"

using score_reader::Frac;
using score_reader::FracLess;
using score_reader::notation::read_json;
using score_reader::notation::write_json;

namespace {
Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }
}  // namespace

TEST(Frac, ReducesByTheGreatestCommonDivisor) {
  struct Case {
    uint32_t n, d, rn, rd;
  };
  for (Case c : {Case{6, 8, 3, 4}, Case{0, 5, 0, 1}, Case{0, 0, 0, 0}, Case{7, 0, 1, 0}, Case{5, 0, 1, 0},
                 Case{4294967295u, 4294967295u, 1, 1}, Case{12, 4, 3, 1}, Case{3u << 20, 9u << 5, 1u << 15, 3},
                 Case{2147483648u, 4294967295u, 2147483648u, 4294967295u}, Case{1, 1, 1, 1},
                 Case{1024, 4096, 1, 4}, Case{3, 1u << 31, 3, 1u << 31}, Case{1u << 31, 1u << 31, 1, 1},
                 Case{7, 1, 7, 1}, Case{40, 16, 5, 2}}) {
    Frac f = F(c.n, c.d);
    EXPECT_EQ(f.num, c.rn) << c.n << "/" << c.d;
    EXPECT_EQ(f.den, c.rd) << c.n << "/" << c.d;
  }
  // Against the standard library's divisor, over terms with many factors of two and odd ones.
  std::uint32_t seed = 0x9e3779b9u;
  const auto term = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return (seed >> (seed & 15)) << (seed >> 28);
  };
  for (int i = 0; i < 20000; ++i) {
    // Every other denominator a power of two, as written notes' are.
    const std::uint32_t n = term(), d = i % 2 ? term() : 1u << (seed % 32);
    const std::uint32_t g = std::max<std::uint32_t>(std::gcd(n, d), 1);
    const Frac f = F(n, d);
    ASSERT_EQ(f.num, n / g) << n << "/" << d;
    ASSERT_EQ(f.den, d / g) << n << "/" << d;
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
  struct Bad {
    const char* text;
    const char* error;
  };
  for (Bad b : {Bad{R"({"num":3})", "missing field `den`"},
                Bad{R"({"num":-1,"den":4})", "invalid value: integer `-1`, expected u32"},
                Bad{R"({"num":1.5,"den":2})", "invalid type"},
                Bad{R"({"num":1,"num":2,"den":2})", "duplicate field `num`"}, Bad{R"("3/4")", "struct Frac"}}) {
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

namespace {

std::string decimal(unsigned __int128 v) {
  std::string s;
  do {
    s.insert(s.begin(), char('0' + int(v % 10)));
    v /= 10;
  } while (v != 0);
  return s;
}

// Checks with exact rational arithmetic that no fraction with both terms in 32 bits lies strictly
// closer to n/d than our p/q. The simplest fraction of an open interval has the smallest
// numerator and denominator of all fractions in it, so a closer one that fits exists exactly when
// the simplest fraction strictly inside (v - e, v + e) fits. Prints one line per bad case.
constexpr const char* kClosestCheck = R"(
import sys
from fractions import Fraction
M = 2**32 - 1
def simplest(lo, hi):
    n = lo.numerator // lo.denominator
    if hi is None or n + 1 < hi:
        return Fraction(n + 1)
    lo_f, hi_f = lo - n, hi - n
    return n + 1 / simplest(1 / hi_f, None if lo_f == 0 else 1 / lo_f)
bad = 0
for line in open(sys.argv[1]):
    n, d, p, q = map(int, line.split())
    v, r = Fraction(n, d), Fraction(p, q)
    e = abs(r - v)
    s = None if e == 0 else simplest(max(v - e, Fraction(0)), v + e)
    if p > M or q > M or (s is not None and s.numerator <= M and s.denominator <= M and s != r):
        bad += 1
        print(n, d, p, q, s)
print("checked")
)";

}  // namespace

// Rounded results of sums, differences and products are the closest fractions that fit, checked
// by an independent exact method on thousands of random operands of every magnitude.
TEST(Frac, RoundedResultsAreTheClosestThatFit) {
  using u128 = unsigned __int128;
  std::mt19937_64 rng(20261217);
  auto term = [&] {
    int bits = 1 + int(rng() % 32);
    uint64_t v = rng() & ((uint64_t(1) << bits) - 1);
    return uint32_t(v | 1);
  };
  std::string path = ::testing::TempDir() + "frac_closest_cases.txt";
  std::ofstream out(path);
  int written = 0;
  for (int i = 0; i < 7200; ++i) {
    Frac a = Frac::make(term(), term()), b = Frac::make(term(), term());
    u128 n, d;
    Frac got;
    switch (i % 3) {
      case 0: n = u128(a.num) * b.den + u128(a.den) * b.num, d = u128(a.den) * b.den, got = a + b; break;
      case 1:
        if (Frac::compare(a, b) < 0) std::swap(a, b);
        n = u128(a.num) * b.den - u128(b.num) * a.den, d = u128(a.den) * b.den, got = a - b;
        break;
      default: n = u128(a.num) * b.num, d = u128(a.den) * b.den, got = a * b;
    }
    out << decimal(n) << ' ' << decimal(d) << ' ' << got.num << ' ' << got.den << '\n';
    ++written;
  }
  out.close();
  ASSERT_EQ(written, 7200);
  ASSERT_TRUE(test_support::require_tool("python3"));
  const auto python = test_support::run_tool({"python3", "-c", kClosestCheck, path});
  const std::string& report = python.out;
  ASSERT_EQ(python.status, 0) << "python3 failed: " << report << python.err;
  EXPECT_EQ(report, "checked\n") << "cases where a closer fraction fits:\n" << report.substr(0, 2000);
}
