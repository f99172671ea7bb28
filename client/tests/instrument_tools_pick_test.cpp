// The dials' pick rules against the independent table of instrument_tools_pick_oracle.py.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "client/src/barre_label/barre_label.hpp"
#include "client/src/instrument_tools/stamp_dials.hpp"
#include "tests/support/run_tool.hpp"

namespace it = client::instrument_tools;

namespace {

// Runs one named rule on an offset and flattens the answer to an int, so that enums and optionals
// compare with the script's number column. An empty pick becomes -1. A name not listed here
// records a test failure and returns -2.
int pick(const std::string& rule, float x, float y) {
  const it::Vec2 d{x, y};
  if (rule == "quadrant") return static_cast<int>(it::quadrant_of(d));
  if (rule == "sixth") return it::sixth_of(d);
  if (rule == "fret") {
    auto f = client::barre_label::fret_from_vector({x, y});
    return f ? *f : -1;
  }
  if (rule == "zorv") {
    auto f = it::zorv_pick(d);
    return f ? static_cast<int>(*f) : -1;
  }
  if (rule == "lh") return static_cast<int>(*it::lh_pick(d));
  if (rule == "string") return static_cast<int>(*it::string_pick(d));
  ADD_FAILURE() << "unknown rule " << rule;
  return -2;
}

TEST(InstrumentPicks, AgreeWithTheOracle) {
  const auto script = std::filesystem::path(TESSALINE_SOURCE_DIR) / "client/tests/instrument_tools_pick_oracle.py";
  const auto r = test_support::run_tool({"python3", script.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string rule, xs, ys;
  int want = 0;
  std::map<std::string, int> counted;
  int wrong = 0;
  // Each output line holds a rule name, x, y and the expected number. The coordinates are read as
  // text so that a failure prints them exactly as the script wrote them.
  while (lines >> rule >> xs >> ys >> want) {
    const float x = std::strtof(xs.c_str(), nullptr), y = std::strtof(ys.c_str(), nullptr);
    const int got = pick(rule, x, y);
    // Prints the first 20 mismatches but counts them all.
    if (got != want && ++wrong <= 20) ADD_FAILURE() << rule << " " << xs << " " << ys << ": " << got << " != " << want;
    ++counted[rule];
  }
  EXPECT_EQ(wrong, 0);
  // Without this floor, a script that printed nothing would pass with zero mismatches. Indexing
  // gives 0 for a rule that never appeared.
  for (const char* rule_name : {"quadrant", "sixth", "fret", "zorv", "lh", "string"})
    EXPECT_GT(counted[rule_name], 1000) << rule_name;
}

TEST(InstrumentPicks, NamedDirections) {
  // Screen y grows downwards, so a negative y points up.
  EXPECT_EQ(it::zorv_pick({0, -40}), client::model::ZorvFinger::P);
  EXPECT_EQ(it::zorv_pick({40, 0}), client::model::ZorvFinger::I);
  EXPECT_EQ(it::zorv_pick({0, 40}), client::model::ZorvFinger::M);
  EXPECT_EQ(it::zorv_pick({-40, 0}), client::model::ZorvFinger::A);
  // An offset of 8 picks nothing here, while the left-hand rule below answers F0 at about 4.2 from
  // the centre.
  EXPECT_EQ(it::zorv_pick({8, 0}), std::nullopt);
  EXPECT_EQ(it::lh_pick({3, 3}), client::model::LhFinger::F0);
  EXPECT_EQ(it::string_pick({0, -30}), client::model::StringNumber::S1);
  EXPECT_EQ(it::string_pick({30, 0}), client::model::StringNumber::S2);
  EXPECT_EQ(it::string_pick({-15, -26}), client::model::StringNumber::S6);  // about 330° clockwise
}

}  // namespace
