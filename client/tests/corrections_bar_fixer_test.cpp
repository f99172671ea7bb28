// The labels of the bar fixer's card: the names of the written lengths.
#include <gtest/gtest.h>

#include <cstdint>

#include "client/src/corrections/bar_fixer.hpp"

namespace client::corrections {
namespace {

TEST(CorrectionsBarFixer, NamesOfLengths) {
  struct Case {
    std::uint32_t n, d;
    const char* name;
  };
  const Case cases[] = {{1, 1, "1"},           {3, 2, "1 dotted"},     {1, 4, "1/4"},
                        {2, 8, "1/4"},         {3, 8, "1/4 dotted"},   {7, 16, "1/4 double dotted"},
                        {1, 6, "1/4 triplet"}, {1, 12, "1/8 triplet"}, {1, 128, "1/128"},
                        {5, 8, "5/8"},         {1, 256, "1/256"},      {2, 3, "1 triplet"}};
  for (const Case& c : cases) EXPECT_EQ(length_name(c.n, c.d), c.name) << c.n << "/" << c.d;
  EXPECT_EQ(length_label(3, 16), "Length 1/8 dotted");
}

}  // namespace
}  // namespace client::corrections
