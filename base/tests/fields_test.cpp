#include "base/src/fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace demo {

struct Point {
  float x;
  float y;
  TESSALINE_RECORD(Point, x, y)
};

struct Keyworded {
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

}  // namespace demo

TEST(Fields, VisitsInDeclarationOrderWithNames) {
  demo::Point p{1.5f, -2.0f};
  std::vector<std::string> names;
  float sum = 0;
  base::for_each_field(p, [&](std::string_view n, auto& v) {
    names.emplace_back(n);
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
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], "Star");
}
