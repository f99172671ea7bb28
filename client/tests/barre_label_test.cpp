/*
 * Checks the wheel that turns a pointer's offset into one of 15 frets, and the text of labels such
 * as ½C.XII. Both are tested in each direction: spoke ends go back through the sector picker, and
 * composed labels go back through the parser. Composing repairs bad parts while parsing refuses
 * whatever is not exactly in composed form. The numerals are compared with Python's roman module,
 * which must be installed for /usr/bin/python3.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "client/src/history/history.hpp"
#include "client/src/barre_label/barre_label.hpp"
#include "tests/support/run_tool.hpp"

namespace bl = client::barre_label;

namespace {

// Degrees are counted clockwise from straight up. Screen y grows downwards, hence the minus on the
// cosine: 90 degrees gives about (100, 0).
bl::Vec2 at_clockwise(double deg, double r = 100) {
  const double a = deg * std::numbers::pi / 180.0;
  return {static_cast<float>(r * std::sin(a)), static_cast<float>(-r * std::cos(a))};
}

TEST(BarreLabel, FretFromVectorEdges) {
  // Offsets shorter than 10 pick no fret, and exactly 10 already counts.
  EXPECT_EQ(bl::fret_from_vector({0, -9.9f}), std::nullopt);
  EXPECT_EQ(bl::fret_from_vector({0, -10}), 1);
  // Each sector is 360 / 15 = 24 degrees wide and centred on its spoke. Pointing right is 90
  // degrees, and (90 + 12) / 24 = 4.25 falls in the fifth sector.
  EXPECT_EQ(bl::fret_from_vector({100, 0}), 5);
  EXPECT_EQ(bl::fret_from_vector({-100, 0}), 12);
  // The first sector reaches 12 degrees to either side of up, so 11 and -11 stay on fret 1, while
  // 13 moves to 2 and -13 wraps round to 15.
  EXPECT_EQ(bl::fret_from_vector(at_clockwise(11)), 1);
  EXPECT_EQ(bl::fret_from_vector(at_clockwise(13)), 2);
  EXPECT_EQ(bl::fret_from_vector(at_clockwise(-13)), 15);
  EXPECT_EQ(bl::fret_from_vector(at_clockwise(-11)), 1);
}

TEST(BarreLabel, SpokesStartUpAndTurnClockwise) {
  const auto s = bl::spokes(50);
  EXPECT_EQ(s[0].first, "I");
  EXPECT_NEAR(s[0].second.x, 0, 1e-4);
  EXPECT_NEAR(s[0].second.y, -50, 1e-4);
  EXPECT_EQ(s[4].first, "V");
  EXPECT_NEAR(s[4].second.x, 50 * std::sin(96 * std::numbers::pi / 180), 1e-3);
  EXPECT_EQ(s[14].first, "XV");
  // Each spoke lies in the middle of the sector that picks its own fret.
  for (int k = 0; k < 15; ++k) EXPECT_EQ(bl::fret_from_vector(s[k].second), k + 1) << k;
}

TEST(BarreLabel, NumeralsMatchPythonRoman) {
  const auto r = test_support::run_tool(
      {"/usr/bin/python3", "-c", "import roman\nfor n in range(1, 16): print(roman.toRoman(n))"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  int fret = 0;
  while (std::getline(lines, line)) {
    ++fret;
    EXPECT_EQ(bl::roman(static_cast<uint8_t>(fret)), line);
    EXPECT_EQ(bl::compose("", "C", static_cast<uint8_t>(fret)), "C." + line);
  }
  // Without this count, empty output from Python would pass, as the loop would compare nothing.
  EXPECT_EQ(fret, 15);
}

TEST(BarreLabel, ComposeAndParseRoundTrip) {
  int checked = 0;
  for (const char* fraction : {"", "½", "⅓", "⅔"})
    for (const char* prefix : {"C", "B"})
      for (uint8_t fret = 1; fret <= 15; ++fret) {
        const std::string label = bl::compose(fraction, prefix, fret);
        EXPECT_EQ(label, std::string(fraction) + prefix + "." + std::string(bl::roman(fret)));
        const auto p = bl::parse(label);
        ASSERT_TRUE(p) << label;
        EXPECT_EQ(*p, (bl::Parts{fraction, prefix, fret})) << label;
        ++checked;
      }
  // 4 fractions x 2 prefixes x 15 frets.
  EXPECT_EQ(checked, 120);
}

TEST(BarreLabel, ComposeCleansItsParts) {
  EXPECT_EQ(bl::compose(" ⅔ ", "b", 7), "⅔B.VII");
  EXPECT_EQ(bl::compose("1/2", "x", 0), "C.I");
  EXPECT_EQ(bl::compose("", "C", 20), "C.XV");
  // White space is Unicode's: a no-break space or an ideographic space is trimmed too, as the
  // settings trim what they remember.
  EXPECT_EQ(bl::compose("\u00a0\u2154\u00a0", "\u3000b", 7), "\u2154B.VII");
}

TEST(BarreLabel, ParseRefusals) {
  const auto p = bl::parse("½C.XII");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (bl::Parts{"½", "C", 12}));
  EXPECT_EQ(bl::parse("B.VIII"), (bl::Parts{"", "B", 8}));
  for (const char* bad : {"C.IIII", "c.V", "C V", " C.V", "½", "", "C", "C.", "C.XVI", "C.v", "¼C.V", "1/2C.V", "C.V "})
    EXPECT_EQ(bl::parse(bad), std::nullopt) << bad;
}

TEST(BarreLabel, Normalisers) {
  EXPECT_EQ(bl::normalize_prefix(" b "), "B");
  EXPECT_EQ(bl::normalize_prefix("cb"), "C");
  EXPECT_EQ(bl::normalize_prefix(""), "C");
  EXPECT_EQ(bl::normalize_fraction("½ "), "½");
  EXPECT_EQ(bl::normalize_fraction("¼"), "");
  EXPECT_EQ(bl::normalize_fraction("⅓"), "⅓");
  // White space as Unicode has it, and the full upper case.
  EXPECT_EQ(bl::normalize_prefix("\u00a0b\u2003"), "B");
  EXPECT_EQ(bl::normalize_fraction("\u2153\u2003"), "\u2153");
  EXPECT_EQ(bl::normalize_prefix("x"), "C");
}

}  // namespace
