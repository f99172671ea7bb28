// The picture of a doubtful bar that goes with a verdict: cut from a real PDF's page with its
// margins, its longer side near 512 pixels, small for a speck of a bar, none without the page.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client/src/app/instrument_calls.hpp"
#include "client/tests/history_test_support.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace au = ::client::tools::audition;

std::vector<std::uint8_t> tune_pdf() {
  const std::string bytes = history::testing::slurp(fs::path(TESSALINE_SOURCE_DIR) /
                                                    "score_reader/tests/fixtures/lilypond-tune.pdf");
  return {bytes.begin(), bytes.end()};
}

// A bar in doubt on the first staff of the page.
au::UnreadableBar a_bar() {
  au::UnreadableBar bar;
  bar.x0 = 0.2f;
  bar.x1 = 0.5f;
  bar.staff_top = 0.1f;
  bar.staff_bottom = 0.15f;
  return bar;
}

TEST(AuditionVerdictPicture, TheBarIsCutFromThePageWithItsMargins) {
  const std::vector<std::uint8_t> pdf = tune_pdf();
  ASSERT_FALSE(pdf.empty());
  au::UnreadableBar bar = a_bar();
  const auto png = instrument_steps::audition_verdict::render_bar_crop(pdf, 0, bar);
  ASSERT_TRUE(png);
  int w = 0, h = 0, n = 0;
  ASSERT_TRUE(stbi_info_from_memory(png->data(), int(png->size()), &w, &h, &n));
  EXPECT_LE(png->size(), 204800u);
  // The crop (4% of the bar's width, 60% of the staff's height around it) keeps its shape on
  // the page, its longer side near 512 pixels.
  EXPECT_NEAR(w, 512, 2);
  EXPECT_GT(h, 0);
  EXPECT_LT(h, w);
  // A speck of a bar, whose full-size picture would ask for a page image hundreds of thousands
  // of pixels wide, gives a small picture of a page drawn at the board's largest size.
  bar.x1 = 0.2005f;
  bar.staff_bottom = 0.1005f;
  const auto thin = instrument_steps::audition_verdict::render_bar_crop(pdf, 0, bar);
  ASSERT_TRUE(thin);
  ASSERT_TRUE(stbi_info_from_memory(thin->data(), int(thin->size()), &w, &h, &n));
  EXPECT_LE(w, 512);
  EXPECT_LE(h, 512);
  // No page, no picture.
  EXPECT_FALSE(instrument_steps::audition_verdict::render_bar_crop(pdf, 40, bar));
}

// The switch that keeps the page engine away from the search and the thumbnails keeps it from the
// bar's picture too: set to any text (the empty one included) there is no picture, and a value
// that is not text counts as not set.
TEST(AuditionVerdictPicture, TheEngineSwitchLeavesThePictureOut) {
  const std::vector<std::uint8_t> pdf = tune_pdf();
  ASSERT_FALSE(pdf.empty());
  const au::UnreadableBar bar = a_bar();
  struct Case {
    const char* value;  // nullptr: not set
    bool picture;
  };
  for (const Case c : {Case{nullptr, true}, Case{"", false}, Case{"1", false}, Case{"\xFF", true}}) {
    if (c.value)
      ::setenv("SKIP_PDFIUM", c.value, 1);
    else
      ::unsetenv("SKIP_PDFIUM");
    const bool made = instrument_steps::audition_verdict::render_bar_crop(pdf, 0, bar).has_value();
    ::unsetenv("SKIP_PDFIUM");
    EXPECT_EQ(made, c.picture) << (c.value ? c.value : "(not set)");
  }
}

}  // namespace
}  // namespace client::app
