// The texts of the writer and the reader's sentences held to nlohmann's own acceptance of JSON.
#include "base/tests/json_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

using namespace json_test;

TEST(JsonFloat, NanAndInfinityAreWrittenAsNull) {
  // A non-finite float is written as null (valid JSON), which then does
  // not read back as a number.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(base::json::write(Point{nan, -inf}), R"({"x":null,"y":null})");
  EXPECT_EQ(base::json::write(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(base::json::format_f32(nan), "NaN");
  EXPECT_EQ(base::json::format_f32(-inf), "-inf");
  EXPECT_EQ(read_error<Point>(R"({"x":null,"y":1})"), "invalid type: null, expected f32");
  EXPECT_TRUE(nlohmann::json::accept(base::json::write(Point{nan, inf})));
}

TEST(JsonFailures, SyntaxErrorsAreSentencesWithAPosition) {
  const char* bad[] = {"",        "   ",   "[1,2",     "{\"a\":}",  "{\"a\" 1}",  "tru",        "[1,]",        "{,}",
                       "\"\\x\"", "\"abc", "01",       "1.",        "[1 2]",      "{\"a\":1,}", "\"\\ud800\"", "nul",
                       "-",       "+1",    "\"\xff\"", "\"a\x01\"", "[\"\xc3\"]", "{1:2}"};
  for (const char* s : bad) {
    auto r = base::json::read<std::vector<int>>(s);
    ASSERT_FALSE(r.has_value()) << s;
    EXPECT_NE(r.error().find(" at line "), std::string::npos) << s << " -> " << r.error();
    EXPECT_TRUE(nlohmann::json::accept(base::json::quote(r.error()))) << "the sentence is valid UTF-8: " << r.error();
  }
}
