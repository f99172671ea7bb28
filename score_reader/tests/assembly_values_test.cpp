// Writable values, divisions, splitting and padded rests, checked against worked tables.
#include <gtest/gtest.h>

#include <string>

#include "score_reader/src/assembly/values.hpp"

using namespace score_reader;
using namespace score_reader::assembly;

namespace {

// Tables of exact fractions of a whole note check how lengths become note values: listing the
// values, finding one for a length, splitting a length into several, choosing divisions and
// filling gaps with rests. The text overloads turn results into short strings, so that a table row
// can state its answer as a musician would name it and a failure prints readably. They keep a
// refused result, "none", apart from an empty but valid one, "".
Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

// The base indexes kTypeNames, from 0 for the breve to 8 for the 128th. Dots follow the name and
// the tuplet ratio comes last, as in "eighth. 3:2".
std::string text(const Value& v) {
  std::string s(kTypeNames[v.base]);
  for (int i = 0; i < v.dots; ++i) s += ".";
  if (v.tuplet) s += " " + std::to_string(v.tuplet->first) + ":" + std::to_string(v.tuplet->second);
  return s;
}

std::string text(const std::optional<Value>& v) { return v ? text(*v) : "none"; }

// A missing list gives "none" and an empty list gives "". Zero length depends on the difference:
// it needs no values, which is not a failure.
std::string text(const std::optional<std::vector<Value>>& vs) {
  if (!vs) return "none";
  std::string s;
  for (const Value& v : *vs) s += (s.empty() ? "" : " + ") + text(v);
  return s;
}

// Each rest is written with its onset, so the tables check where a rest stands as well as its
// value.
std::string text(const std::optional<std::vector<std::pair<Frac, Value>>>& rs) {
  if (!rs) return "none";
  std::string s;
  for (const auto& [at, v] : *rs) s += (s.empty() ? "" : ", ") + text(v) + " at " + at.text();
  return s;
}

}  // namespace

// The order is 3 tuplet levels of 9 bases with 0 to 2 dots each, so an index is 27 * level + 3 *
// base + dots: "128th.." is 3 * 8 + 2 = 26, and 81 values come out in all.
TEST(AssemblyValues, EnumerationOrder) {
  auto all = values();
  ASSERT_EQ(all.size(), 81u);
  EXPECT_EQ(text(all[0]), "breve");
  EXPECT_EQ(text(all[1]), "breve.");
  EXPECT_EQ(text(all[3]), "whole");
  EXPECT_EQ(text(all[26]), "128th..");
  EXPECT_EQ(text(all[27]), "breve 3:2");
  EXPECT_EQ(text(all[54]), "breve 5:4");
  EXPECT_EQ(text(all[80]), "128th.. 5:4");
  // Within one tuplet level no two values share a length.
  for (std::size_t level = 0; level < 3; ++level)
    for (std::size_t i = 0; i < 27; ++i)
      for (std::size_t j = i + 1; j < 27; ++j)
        EXPECT_NE(all[level * 27 + i].sounding(), all[level * 27 + j].sounding()) << i << " " << j;
}

// A dot pattern scales the base by 3/2 or 7/4 and a tuplet by 2/3 or 4/5. A dotted triplet quarter
// is 1/4 * 3/2 * 2/3 = 1/4, the same as a plain quarter, so lengths are unique only within one
// tuplet level.
TEST(AssemblyValues, SoundingLengths) {
  struct Case {
    Value v;
    Frac len;
  } cases[] = {
      {{1, std::nullopt, 0}, F(1, 1)}, {{0, std::nullopt, 2}, F(7, 2)}, {{8, std::nullopt, 2}, F(7, 512)},
      {{1, kTriplet, 0}, F(2, 3)},     {{4, kQuintuplet, 0}, F(1, 10)}, {{3, kTriplet, 1}, F(1, 4)},
      {{5, kQuintuplet, 0}, F(1, 20)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.sounding(), c.len) << text(c.v);
}

// A length that is a single plain value is named plainly: 1/4 is "quarter", although a dotted
// triplet quarter lasts as long. 5/8 would need two values, and 1/256 is shorter than every listed
// value, so both give none.
TEST(AssemblyValues, ValueOfLengths) {
  struct Case {
    Frac len;
    std::string want;
  } cases[] = {
      {F(1, 4), "quarter"},     {F(1, 12), "eighth 3:2"},   {F(5, 8), "none"},      {F(3, 8), "quarter."},
      {F(7, 8), "half.."},      {F(1, 6), "quarter 3:2"},   {F(1, 3), "half 3:2"},  {F(2, 3), "whole 3:2"},
      {F(1, 5), "quarter 5:4"}, {F(3, 10), "quarter. 5:4"}, {F(3, 5), "half. 5:4"}, {F(7, 16), "quarter.."},
      {F(1, 256), "none"},      {F(0, 1), "none"},          {F(1, 7), "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(value_of(c.len)), c.want) << c.len.text();
}

// The tuplet is fixed here, so the length is divided by its ratio first: 1/8 in a triplet is
// written 3/16, a dotted eighth. In a quintuplet it would be written 5/32, which no single value
// has.
TEST(AssemblyValues, InsideATuplet) {
  EXPECT_EQ(text(in_tuplet(kTriplet, F(1, 8))), "eighth. 3:2");
  EXPECT_EQ(text(in_tuplet(kQuintuplet, F(1, 8))), "none");
  EXPECT_EQ(text(in_tuplet(kTriplet, F(1, 12))), "eighth 3:2");
}

// Splitting uses plain values, longest first: 15/16 is 7/8 + 1/16. A length of 28 takes eight
// double-dotted breves of 7/2; 30 would need a ninth value and is refused. 1/3 cannot be a sum of
// plain values.
TEST(AssemblyValues, Splitting) {
  struct Case {
    Frac len;
    std::string want;
  } cases[] = {
      {F(0, 1), ""},
      {F(1, 128), "128th"},
      {F(3, 4), "half."},
      {F(7, 4), "whole.."},
      {F(5, 8), "half + eighth"},
      {F(15, 16), "half.. + 16th"},
      {F(9, 8), "whole + eighth"},
      {F(11, 8), "whole + quarter."},
      {F(28, 1), "breve.. + breve.. + breve.. + breve.. + breve.. + breve.. + breve.. + breve.."},
      {F(30, 1), "none"},
      {F(1, 3), "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(split(c.len)), c.want) << c.len.text();
}

TEST(AssemblyValues, Divisions) {
  // The lengths in their order and in the other: a common multiple does not hang on the order,
  // and past the bound it stays past it.
  auto d = [](std::vector<Frac> v) {
    // The same lengths are added forwards and backwards, so each row also checks that order does
    // not matter.
    Divisions in_order, reversed;
    for (Frac f : v) in_order.add(f);
    for (auto it = v.rbegin(); it != v.rend(); ++it) reversed.add(*it);
    EXPECT_EQ(reversed.result(), in_order.result());
    return in_order.result();
  };
  EXPECT_EQ(d({}), 1u);
  EXPECT_EQ(d({F(1, 4), F(3, 4)}), 1u);
  EXPECT_EQ(d({F(1, 8)}), 2u);
  // Divisions count parts of a quarter: 1/12 is a third of a quarter and 1/16 a fourth of one, so
  // both are whole numbers at 12.
  EXPECT_EQ(d({F(1, 12), F(1, 16)}), 12u);
  EXPECT_EQ(d({F(1, 1), F(1, 4), F(1, 8)}), 2u);
  // 67108864 / 4 = 16777216 parts to the quarter is exactly the bound and is accepted; the next
  // row doubles it and fails.
  EXPECT_EQ(d({F(1, 67108864)}), kMaxDivisions);
  EXPECT_EQ(d({F(1, 134217728)}), std::nullopt);
  EXPECT_EQ(d({F(1, 16777216)}), 4194304u);
  EXPECT_EQ(d({F(1, 20)}), 5u);
  // Each length is within the bound alone, but 4194304 * 5 = 20971520 exceeds it.
  EXPECT_EQ(d({F(1, 16777216), F(1, 20)}), std::nullopt);
  EXPECT_EQ(d({F(0, 1)}), 1u);
  EXPECT_EQ(d({F(1, 134217728), F(1, 4)}), std::nullopt);
}

// Rests follow positions in the bar, so the order can differ from a split by length: 3/8 to 1/1 is
// an eighth up to the middle and then a half, where split gives half + eighth for the same 5/8.
// Plain gaps take undotted rests. A start or end off the plain grid brings in tuplet rests, as
// 7/12 is 1/2 + 1/12. An empty or backward gap gives an empty list, while 1/7 cannot be written
// and gives none.
TEST(AssemblyValues, RestGaps) {
  struct Case {
    Frac from, to;
    std::string want;
  } cases[] = {
      {F(0, 1), F(1, 12), "eighth 3:2 at 0/1"},
      {F(0, 1), F(7, 12), "half at 0/1, eighth 3:2 at 1/2"},
      {F(1, 4), F(7, 12), "quarter at 1/4, eighth 3:2 at 1/2"},
      {F(1, 8), F(1, 3), "eighth at 1/8, eighth 3:2 at 1/4"},
      {F(0, 1), F(3, 20), "eighth at 0/1, 32nd 5:4 at 1/8"},
      {F(1, 6), F(1, 1), "quarter 3:2 at 1/6, half 3:2 at 1/3, half 3:2 at 2/3"},
      {F(0, 1), F(11, 12), "whole 3:2 at 0/1, quarter 3:2 at 2/3, eighth 3:2 at 5/6"},
      {F(0, 1), F(9, 10), "whole 5:4 at 0/1, eighth 5:4 at 4/5"},
      {F(1, 2), F(5, 6), "quarter 3:2 at 1/2, quarter 3:2 at 2/3"},
      {F(1, 7), F(1, 1), "none"},
      {F(1, 4), F(1, 1), "quarter at 1/4, half at 1/2"},
      {F(3, 8), F(1, 1), "eighth at 3/8, half at 1/2"},
      {F(0, 1), F(3, 4), "half at 0/1, quarter at 1/2"},
      {F(0, 1), F(3, 8), "quarter at 0/1, eighth at 1/4"},
      {F(1, 2), F(1, 2), ""},
      {F(3, 4), F(1, 2), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text(rests(c.from, c.to)), c.want) << c.from.text() << " to " << c.to.text();
  // The most rests a gap may take: 512 whole notes are 256 breves; one more whole note is refused.
  auto most = rests(F(0, 1), F(512, 1));
  // The result must exist before its size is read.
  ASSERT_TRUE(most);
  EXPECT_EQ(most->size(), kMaxRests);
  EXPECT_FALSE(rests(F(0, 1), F(513, 1)).has_value());
  // The limit also holds for a gap that starts on a triplet position.
  EXPECT_FALSE(rests(F(1, 3), F(3000, 1)).has_value());
}
