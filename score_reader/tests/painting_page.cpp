/*
 * Wraps a content stream in a one-page PDF built in memory, loads it through the real reader and
 * returns the primitives of page 0.
 */
#include "score_reader/tests/painting_page.hpp"

#include <gtest/gtest.h>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "tests/support/pdf_builder.hpp"

namespace painting_testing {

score_reader::primitives::PagePrimitives page(const std::string& content, const std::string& producer, float w, float h,
                                              const std::string& resources, const std::vector<std::string>& extra) {
  // The box starts at 0 0, so content coordinates are points measured from the lower left corner.
  auto bytes = test_pdf::one_page(
      "/MediaBox [0 0 " + std::to_string(w) + " " + std::to_string(h) + "] /Resources " + resources, content, extra);
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(pdf.has_value());
  return pdf->page_made_by(0, producer, false);
}

}  // namespace painting_testing
