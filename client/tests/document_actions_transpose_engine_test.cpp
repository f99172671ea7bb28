// The transposition engine works from the score's reading as it was handed over: the page
// readings and the PDF bytes are held, not copied, for as long as the fixed score lives.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/src/file_bytes.hpp"
#include "client/src/document_actions/transposition_engine.hpp"
#include "client/tests/document_actions_support.hpp"
#include "score_reader/src/notation/page.hpp"

namespace {

using namespace client::document_actions;
using namespace document_actions_test;

TEST(TransposeEngine, TheFixedScoreHoldsTheReadingsPagesAndPdfWithoutCopies) {
  auto pdf = std::make_shared<const Bytes>(etude());
  ASSERT_FALSE(pdf->empty());
  auto pages = std::make_shared<const std::vector<score_reader::notation::PageNotation>>(1);
  auto reading = std::make_shared<Reading>(Reading{1, false, pages, pdf});
  const auto engine = make_transpose_engine();

  auto fixed = engine->fixed_score(*reading, {});
  ASSERT_TRUE(fixed);
  // Held here, by the reading and by the fixed score (the bytes by its prints too).
  EXPECT_EQ(pages.use_count(), 3);
  EXPECT_EQ(pdf.use_count(), 4);

  // Measuring a page's print opens the PDF from the same bytes.
  EXPECT_TRUE(engine->transpose_page(*fixed, 0, TranspositionInterval{false, 2}));
  EXPECT_EQ(pdf.use_count(), 5) << "the opened PDF reads the shared bytes in place";
  EXPECT_FALSE(engine->transpose_page(*fixed, 1, TranspositionInterval{false, 2})) << "a page the reading lacks";

  reading.reset();
  fixed.reset();
  EXPECT_EQ(pages.use_count(), 1);
  EXPECT_EQ(pdf.use_count(), 1) << "nothing is kept once the fixed score goes";
}

// A PDF that cannot be opened for measuring leaves the page as printed, and is tried again at the
// next page asked for: a score file that could not be read a moment ago may be read now.
TEST(TransposeEngine, APdfThatCouldNotBeOpenedIsTriedAgainAtTheNextPage) {
  Scratch dir;
  const Bytes good = etude();
  ASSERT_FALSE(good.empty());
  const fs::path file = dir / "score.pdf";
  write_bytes(file, Bytes(good.size(), 'x'));
  auto late = base::LateFileBytes::open(file);
  ASSERT_TRUE(late);
  auto pages = std::make_shared<const std::vector<score_reader::notation::PageNotation>>(1);
  Reading reading{1, false, pages, base::SharedBytes::of_file(late)};
  const auto engine = make_transpose_engine();
  const auto fixed = engine->fixed_score(reading, {});
  ASSERT_TRUE(fixed);
  EXPECT_FALSE(engine->transpose_page(*fixed, 0, TranspositionInterval{false, 2})) << "not a PDF yet";
  write_bytes(file, good);  // the same file, now readable
  EXPECT_TRUE(engine->transpose_page(*fixed, 0, TranspositionInterval{false, 2}));
}

}  // namespace
