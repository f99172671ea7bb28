// The whole-score reading benchmark's own side, run in a fresh process of the benchmark: the PDF
// loaded and read, whole or one page alone.
#include "bench/score_reader/page_reading_bench.hpp"

#include "bench/support/measure.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

using namespace score_reader;

namespace page_reading_bench {

int read_all(const std::string& file) {
  auto pdf = pdf::ScorePdf::load(bench::read_file(file));
  if (!pdf) return 1;
  auto pages = page_reading::read_score(*pdf);
  std::size_t bars = 0;
  for (const auto& p : pages) bars += p.measures.size();
  return pages.size() == pdf->page_count() && bars > 0 ? 0 : 1;
}

int read_one(const std::string& file, std::size_t n) {
  auto pdf = pdf::ScorePdf::load(bench::read_file(file));
  if (!pdf || n >= pdf->page_count()) return 1;
  auto prims = pdf->page(n);
  auto scene = page::PageScene::build(prims);
  page_reading::Carry carry;
  carry.page = n;
  auto page = page_reading::read_scene(scene, carry);
  return page.measures.empty() ? 1 : 0;
}

}  // namespace page_reading_bench
