/*
 * Exercises the field macros on small records: visiting members with their names, tying them as
 * references, and reading each field's options. Much of it is checked by static_assert, so a wrong
 * name, type or option stops the build before a test runs. The runtime checks cover what needs a
 * live object, such as writing through a visited or tied member.
 */
#include "base/src/fields.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace demo {

struct Point {
  float x;
  float y;
  TESSALINE_RECORD(Point, x, y)
};

struct Keyworded {
  // The underscore makes the keyword usable as a member name; the recorded field name is
  // "default".
  int default_;
  std::string name;
  TESSALINE_RECORD(Keyworded, default_, name)
};

struct Unit {
  TESSALINE_RECORD(Unit)
};

struct Wrapped {
  std::string value;
  TESSALINE_NEWTYPE(Wrapped, value)
};

enum class Shape { Circle, Square, Star };
TESSALINE_ENUM(Shape, Circle, Square, Star)

struct Optioned {
  std::string kind_;
  float size = 20.0f;
  int count;
  std::optional<int> extra;
  // Options refer to a member as it is declared, so the rename uses "kind_" with its underscore,
  // and the resulting wire name is "type". count has no option and serves as the plain case.
  TESSALINE_RECORD(Optioned, kind_, size, count, extra)
  TESSALINE_FIELD_OPTIONS(base::renamed("kind_", "type"), base::defaulted("size"), base::omitted_when_absent("extra"))
};

// The member initializers and tessaline_default disagree on purpose, 1 and 2 against 10 and 20, so
// a test can tell which source a default came from.
struct AllDefaulted {
  int a = 1;
  int b = 2;
  TESSALINE_RECORD(AllDefaulted, a, b)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  static AllDefaulted tessaline_default() { return {10, 20}; }
};

}  // namespace demo

TEST(Fields, VisitsInDeclarationOrderWithNames) {
  demo::Point p{1.5f, -2.0f};
  std::vector<std::string> names;
  float sum = 0;
  base::for_each_field(p, [&](std::string_view n, auto& v) {
    names.emplace_back(n);
    // The sum takes each value before it is doubled: 1.5 - 2.0 = -0.5, while p.x ends up as 3.0.
    sum += v;
    v *= 2;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
  EXPECT_FLOAT_EQ(sum, -0.5f);
  EXPECT_FLOAT_EQ(p.x, 3.0f);  // members are visited by reference
  EXPECT_EQ(base::record_name<demo::Point>(), "Point");
  EXPECT_EQ(base::field_count<demo::Point>(), 2u);
}

TEST(Fields, TrailingUnderscoreIsDroppedFromTheName) {
  static_assert(demo::Keyworded::tessaline_field_names[0] == "default");
  static_assert(demo::Keyworded::tessaline_field_names[1] == "name");
  // A const record is visited through const references, so the same call works without write
  // access.
  const demo::Keyworded k{7, "a"};
  int seen = 0;
  base::for_each_field(k, [&](std::string_view, const auto&) { ++seen; });
  EXPECT_EQ(seen, 2);
}

TEST(Fields, UnitNewtypeAndEnum) {
  EXPECT_EQ(base::field_count<demo::Unit>(), 0u);
  EXPECT_FALSE(base::is_newtype<demo::Point>());
  EXPECT_TRUE(base::is_newtype<demo::Wrapped>());
  constexpr auto names = base::enum_names<demo::Shape>();
  // ASSERT, because names[2] below would be out of range with fewer names.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], "Star");
}

TEST(Fields, TieAndTypes) {
  demo::Point p{1.0f, 2.0f};
  auto tie = base::field_tie(p);
  // The tuple holds references, so this assignment reaches p.y itself.
  std::get<1>(tie) = 5.0f;
  EXPECT_EQ(p.y, 5.0f);
  // field_types gives plain value types, whereas field_tie gives references, const ones for a
  // const record.
  static_assert(std::is_same_v<base::field_types<demo::Keyworded>, std::tuple<int, std::string>>);
  static_assert(std::is_same_v<base::field_types<demo::Unit>, std::tuple<>>);
  const demo::Wrapped w{"v"};
  static_assert(std::is_same_v<decltype(base::field_tie(w)), std::tuple<const std::string&>>);
  EXPECT_EQ(std::get<0>(base::field_tie(w)), "v");
}

TEST(Fields, PlainRecordsHaveNoOptions) {
  constexpr auto& infos = base::field_infos<demo::Keyworded>();
  static_assert(infos.size() == 2);
  static_assert(infos[0].wire_name == "default" && !infos[0].defaulted && !infos[0].omitted_when_absent);
  static_assert(infos[1].wire_name == "name");
}

TEST(Fields, PerFieldOptions) {
  constexpr auto& infos = base::field_infos<demo::Optioned>();
  static_assert(infos[0].wire_name == "type");
  static_assert(infos[1].wire_name == "size" && infos[1].defaulted);
  static_assert(!infos[2].defaulted);
  static_assert(infos[3].omitted_when_absent && !infos[3].defaulted);
  // Without a tessaline_default, the value comes from the member initializer.
  EXPECT_EQ(base::record_default<demo::Optioned>().size, 20.0f);

  constexpr auto& all = base::field_infos<demo::AllDefaulted>();
  static_assert(all[0].defaulted && all[1].defaulted);
  // 20 comes from tessaline_default; the member initializer would have given 2.
  EXPECT_EQ(base::record_default<demo::AllDefaulted>().b, 20);
}
