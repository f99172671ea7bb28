// The strict JSON reader: a round trip of everything the writer writes.
#include "base/tests/json_test_support.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace json_test;

// Fills a Holder with edge values, writes it in compact and pretty form, reads each text back and
// writes the result again.
TEST(JsonRead, RoundTripsEverythingTheWriterWrites) {
  Holder h;
  h.marks = {Cleared{}, Point{0.1f, 3.4028235e38f}, Label{"\u2713\n"}};
  h.by_number = {{0, ""}, {4294967295u, "max"}};
  h.by_label = {{Label{"k"}, 255}};
  h.by_finger = {{ZorvFinger::Thumb, false}};
  h.hashed = {{"a", std::numeric_limits<int32_t>::min()}};
  h.tags = {"x", "y"};
  h.pair = {0, "p"};
  for (bool pretty : {false, true}) {
    const std::string text = pretty ? base::json::write_pretty(h) : base::json::write(h);
    auto back = base::json::read<Holder>(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    // Compares compact texts in both rounds, so the pretty form must read back to the same
    // content.
    EXPECT_EQ(base::json::write(*back), base::json::write(h));
  }
}
