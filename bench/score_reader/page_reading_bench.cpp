// Whole-score reading: the ten-page LilyPond score read by read_score against `mutool trace` of
// the same pages.
//
// 1. Whole read. A fresh process of this program loads the PDF and reads every page (interpret,
//    scene, system loop, marks), against a fresh `mutool trace` of the whole file (load,
//    interpret, trace to /dev/null). The two alternate run by run; both are started from a small
//    process forked before the benchmark grew, so their peak resident memory is their own.
// 2. Per page. The same, one page at a time: this program reads page n alone (nothing carried
//    in) against `mutool trace` of page n, alternating page by page, run by run.
//
// Medians with [lowest-highest] over the runs, in milliseconds; peaks in megabytes.
//
// Usage: tessaline_page_reading_bench [runs]
//        tessaline_page_reading_bench --read FILE       (every page, for the fresh-process side)
//        tessaline_page_reading_bench --page FILE N     (page N from 0)
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/score_reader/page_reading_bench.hpp"
#include "bench/support/measure.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

using namespace score_reader;

int main(int argc, char** argv) {
  // The reading sides start nothing of their own, as mutool does not.
  if (argc == 3 && std::string(argv[1]) == "--read") return page_reading_bench::read_all(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--page")
    return page_reading_bench::read_one(argv[2], std::size_t(std::atoi(argv[3])));
  bench::Spawner spawn;
  spawn.start();
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 9;
  const std::string self = argv[0];
  const std::string file = std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/lilypond-ten-pages.pdf";
  auto pdf = pdf::ScorePdf::load(bench::read_file(file));
  if (!pdf) {
    fmt::print("cannot open {}\n", file);
    return 1;
  }
  const std::size_t pages = pdf->page_count();

  bench::Paired whole;
  std::vector<double> our_peak, ref_peak;
  for (int r = 0; r < runs; ++r) {
    auto ours = spawn.run({self, "--read", file});
    auto ref = spawn.run({"mutool", "trace", file});
    if (!ours.ok || !ref.ok) {
      fmt::print("a run failed (ours {}, mutool {})\n", ours.ok, ref.ok);
      return 1;
    }
    whole.add(ours.ms, ref.ms);
    our_peak.push_back(ours.peak_mb);
    ref_peak.push_back(ref.peak_mb);
  }
  fmt::print(
      "ten-page score, fresh process each: read_score (load, interpret, scene, read every page) "
      "against mutool trace of the whole file, {} runs\n",
      runs);
  fmt::print("  whole read: ours {} ms, mutool {} ms, ratio {}\n", bench::show(bench::spread(whole.ours)),
             bench::show(bench::spread(whole.ref)), bench::show(whole.ratio(), 3));
  fmt::print("  peak memory: ours {} MB, mutool {} MB\n", bench::show(bench::spread(our_peak)),
             bench::show(bench::spread(ref_peak)));

  fmt::print("per page, fresh process each: page n read alone against mutool trace of page n\n");
  for (std::size_t n = 0; n < pages; ++n) {
    bench::Paired p;
    for (int r = 0; r < runs; ++r) {
      auto ours = spawn.run({self, "--page", file, std::to_string(n)});
      auto ref = spawn.run({"mutool", "trace", file, std::to_string(n + 1)});
      if (ours.ok && ref.ok) p.add(ours.ms, ref.ms);
    }
    fmt::print("  page {:2}: ours {} ms, mutool {} ms, ratio {}\n", n + 1, bench::show(bench::spread(p.ours)),
               bench::show(bench::spread(p.ref)), bench::show(p.ratio(), 3));
  }
  return 0;
}
