// The numbers of the marks' page content: thousandths of a point, spelled as PDF readers parse
// them, and read back by the C library within half a thousandth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "shared/src/pdf_writer/pdf_writer.hpp"
#include "client/src/export/page_content.hpp"

using client::export_::append_number;

namespace {

std::string written(float v) {
  std::string s;
  append_number(s, v);
  return s;
}

TEST(ContentNumbers, Spelling) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0f, "0"},
      {300, "300"},
      {12.5f, "12.5"},
      {-0.125f, "-0.125"},
      {0.0004f, "0"},
      {-0.0004f, "0"},  // no "-0"
      {0.0006f, "0.001"},
      {841.8898f, "841.89"},
      {-1234.5678f, "-1234.568"},
      {0.1f, "0.1"},
      {1e7f, "10000000"},
      {std::numeric_limits<float>::quiet_NaN(), "0"},
      {std::numeric_limits<float>::infinity(), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.value), c.text) << c.value;
  // Far beyond thousandths the shortest fixed spelling takes over.
  EXPECT_EQ(written(1e19f), shared::pdf_writer::pdf_number(1e19f));
}

TEST(ContentNumbers, ReadBackWithinHalfAThousandth) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> page(-2000, 2000);
  for (int i = 0; i < 20000; ++i) {
    const float v = i % 2 ? page(rng) : page(rng) / 1000;
    const std::string s = written(v);
    ASSERT_EQ(s.find_first_of("eE"), std::string::npos) << s;
    char* end = nullptr;
    const double back = std::strtod(s.c_str(), &end);
    ASSERT_EQ(end, s.c_str() + s.size()) << s;
    EXPECT_LE(std::fabs(back - static_cast<double>(v)), 0.0005 + 1e-9) << v << " as " << s;
    // Trailing zeros and a bare point never appear.
    if (s.find('.') != std::string::npos) {
      EXPECT_NE(s.back(), '0') << s;
      EXPECT_NE(s.back(), '.') << s;
    }
  }
}

}  // namespace
