/*
 * Wraps a content stream in a one-page PDF built in memory, then loads and interprets it with a
 * Recorder observing.
 */
#include "score_reader/tests/interpreter_recorder.hpp"

#include <gtest/gtest.h>

#include "score_reader/src/pdf/score_pdf.hpp"
#include "tests/support/pdf_builder.hpp"

namespace interpreter_testing {

Recorder run(const std::string& content, const std::string& resources, std::vector<std::string> extra,
             score_reader::primitives::PagePrimitives* out) {
  // The font must come first to be object 5, which the default /F1 refers to; the caller's objects
  // start at 6.
  extra.insert(extra.begin(), kFont);
  auto bytes = test_pdf::one_page("/MediaBox [0 0 200 100] /Resources " + resources, content, extra);
  auto pdf = ScorePdf::load(bytes);
  EXPECT_TRUE(pdf.has_value());
  Recorder r;
  auto prims = pdf->page_made_by(0, "", false, &r);
  if (out) *out = std::move(prims);
  return r;
}

}  // namespace interpreter_testing
