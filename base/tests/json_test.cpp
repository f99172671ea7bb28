#include "base/src/json.hpp"

#include <gtest/gtest.h>

namespace {
struct Point {
  float x;
  float y;
  TESSALINE_RECORD(Point, x, y)
};
}  // namespace

TEST(Json, RoundTripSmoke) {
  Point p{1.0f, 0.1f};
  EXPECT_EQ(base::json::write(p), R"({"x":1.0,"y":0.1})");
  auto back = base::json::read<Point>(R"({"y":0.1,"x":1})");
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->y, 0.1f);
}
