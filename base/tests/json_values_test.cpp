// Records and nlohmann::json values. The texts of the writer and the reader's sentences held to
// nlohmann's own acceptance of JSON are in json_accepted_test.cpp.
#include "base/tests/json_test_support.hpp"
#include "base/src/json_value.hpp"
#include "base/src/json_value_text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace json_test;

TEST(JsonValues, ReadValueToValueAndWriteValue) {
  const nlohmann::json v = base::json::parse_value_or_throw(kTextObject);
  auto t = base::json::read_value<TextData>(v);
  ASSERT_TRUE(t.has_value()) << t.error();
  EXPECT_EQ(t->text, "hi");
  EXPECT_EQ(base::json::read_value<TextData>(nlohmann::json::array()).error(),
            "invalid length 0, expected struct TextData with 7 elements");
  const nlohmann::json back = base::json::to_value(*t);
  EXPECT_EQ(back.at("size").get<double>(), 20.0);
  EXPECT_EQ(base::json::write_value(base::json::parse_value_or_throw(R"({"b":[1,2.5,"x",null,true],"a":{}})")),
            R"({"a":{},"b":[1,2.5,"x",null,true]})");
  EXPECT_EQ(base::json::write_value(base::json::parse_value_or_throw(R"({"a":[1]})"), true),
            "{\n  \"a\": [\n    1\n  ]\n}");
}
