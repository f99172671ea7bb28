// The strict JSON reader: enums, variants and map keys. The round trip of everything the writer
// writes is in json_round_trip_test.cpp.
#include "base/tests/json_test_support.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace json_test;

TEST(JsonRead, EnumsVariantsAndKeys) {
  EXPECT_EQ(*base::json::read<ZorvFinger>(R"("Four")"), ZorvFinger::Four);
  // An enum value may also come as an object with one key, and then only null is accepted under
  // it; the 1 further down is refused as not being a unit variant.
  EXPECT_EQ(*base::json::read<ZorvFinger>(R"({"Four":null})"), ZorvFinger::Four);
  EXPECT_EQ(read_error<ZorvFinger>(R"("Five")"),
            "unknown variant `Five`, expected one of `One`, `Two`, `Three`, `Four`, `Thumb`");
  EXPECT_EQ(read_error<ZorvFinger>(R"({"Four":1})"), "invalid type: integer `1`, expected unit variant");
  EXPECT_EQ(read_error<ZorvFinger>("3"), "expected value");

  // Five elements cover the accepted forms: Cleared as a bare name and as a key with null, Point
  // from an object in any key order and from an array, and Label straight from its inner string,
  // with no `value` key.
  auto marks = base::json::read<std::vector<Mark>>(
      R"(["Cleared",{"Cleared":null},{"Point":{"y":2,"x":1}},{"Point":[3,4]},{"Label":"l"}])");
  ASSERT_TRUE(marks.has_value()) << marks.error();
  ASSERT_EQ(marks->size(), 5u);
  EXPECT_EQ(std::get<Point>((*marks)[2]), (Point{1, 2}));
  EXPECT_EQ(std::get<Point>((*marks)[3]), (Point{3, 4}));
  EXPECT_EQ(std::get<Label>((*marks)[4]).value, "l");
  EXPECT_EQ(read_error<Mark>(R"("Point")"), "invalid type: unit variant, expected struct variant Point");
  EXPECT_EQ(read_error<Mark>(R"({"Circle":{}})"),
            "unknown variant `Circle`, expected one of `Cleared`, `Point`, `Label`");
  EXPECT_EQ(read_error<Mark>(R"({"Point":{"x":1}})"), "missing field `y`");
  // A variant's object holds exactly one key. Both entries would read on their own, yet the second
  // key is refused.
  EXPECT_EQ(read_error<Mark>(R"({"Point":[1,2],"Label":"x"})"), "expected value");
  EXPECT_EQ(read_error<Mark>(R"({"Point":5})"), "invalid type: integer `5`, expected struct variant Point");

  // The repeated "10" and the repeated tag are both accepted, unlike a repeated record field,
  // which is an error.
  auto h = base::json::read<Holder>(R"({"marks":[],"by_number":{"10":"a","2":"b","10":"c"},"by_label":{"x":1},)"
                                    R"("by_finger":{"Two":true},"hashed":{"a":-1},"tags":["a","a"],"pair":[1,"p"],)"
                                    R"("nothing":null,"cleared":null})");
  ASSERT_TRUE(h.has_value()) << h.error();
  EXPECT_EQ(h->by_number.at(10), "c");  // a repeated map key: the later value wins
  EXPECT_EQ(h->by_label.at(Label{"x"}), 1);
  EXPECT_TRUE(h->by_finger.at(ZorvFinger::Two));
  EXPECT_EQ(h->tags.size(), 1u);
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((read_error<std::map<uint32_t, int>>)(R"({"x":1})"),
            "invalid value: expected key to be a number in quotes");
  // The key is a number in quotes but 300 is past 255, so the range is reported, not the form.
  EXPECT_EQ((read_error<std::map<uint8_t, int>>)(R"({"300":1})"), "invalid value: string \"300\", expected u8");
  EXPECT_EQ((read_error<std::map<ZorvFinger, int>>)(R"({"Six":1})"),
            "unknown variant `Six`, expected one of `One`, `Two`, `Three`, `Four`, `Thumb`");
  // A unit struct reads from null, as `cleared` does above, and not from an empty object.
  EXPECT_EQ(read_error<Cleared>("{}"), "invalid type: map, expected unit struct Cleared");
}
