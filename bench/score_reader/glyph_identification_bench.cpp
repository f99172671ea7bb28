// Glyph identification: every glyph of each page of the ten-page LilyPond score read with its
// outline fetched and printed (the blind reading, which asks the outline cache for every glyph),
// against `mutool trace` of the same page.
//
// Per page, fresh process each, the two sides alternating page by page, run by run:
// 1. Empty cache: this program loads the PDF and reads page n once, every outline read from the
//    embedded program, against `mutool trace FILE n`.
// 2. Warm cache: the same page read twice in one process, so that the second reading finds every
//    outline in the cache, against `mutool trace FILE n,n` (MuPDF's second run finds its fonts
//    loaded).
//
// Medians with [lowest-highest] over the runs, in milliseconds, and the ratio ours / mutool of
// each run as its median and range, of wall time and of processor time (user and system: on a
// loaded machine it leaves out the waits for a processor that wall time counts).
//
// Usage: tessaline_glyph_identification_bench [runs]
//        tessaline_glyph_identification_bench --page FILE N TIMES   (page N from 0, TIMES readings)
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/symbols/classify.hpp"

using namespace score_reader;

namespace {

int read_page(const std::string& file, std::size_t n, int times) {
  auto pdf = pdf::ScorePdf::load(bench::read_file(file));
  if (!pdf || n >= pdf->page_count()) return 1;
  std::size_t known = 0, printed = 0;
  for (int t = 0; t < times; ++t) {
    auto prims = pdf->page_made_by(n, pdf->producer(), true);
    for (std::size_t g = 0; g < prims.glyphs.size(); ++g) {
      known += !symbols::classify_glyph(prims.glyphs[g]).is(symbols::SymbolKind::Unknown);
      printed += g < prims.glyph_prints.size() && prims.glyph_prints[g].has_value();
    }
  }
  return known > 0 && printed > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The measured child does only its reading: no process of its own to start and wait for, as
  // mutool starts none.
  if (argc == 5 && std::string(argv[1]) == "--page")
    return read_page(argv[2], std::size_t(std::atoi(argv[3])), std::max(1, std::atoi(argv[4])));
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
  fmt::print(
      "ten-page score, fresh process each: every glyph of page n read with its outline against mutool trace of "
      "page n, {} runs\n",
      runs);
  for (std::size_t n = 0; n < pages; ++n) {
    bench::Paired cold, warm, cold_cpu, warm_cpu;
    for (int r = 0; r < runs; ++r) {
      const std::string page = std::to_string(n + 1);
      auto ours = spawn.run({self, "--page", file, std::to_string(n), "1"});
      auto ref = spawn.run({"mutool", "trace", file, page});
      if (ours.ok && ref.ok) {
        cold.add(ours.ms, ref.ms);
        cold_cpu.add(ours.cpu_ms, ref.cpu_ms);
      }
      auto ours2 = spawn.run({self, "--page", file, std::to_string(n), "2"});
      auto ref2 = spawn.run({"mutool", "trace", file, page + "," + page});
      if (ours2.ok && ref2.ok) {
        warm.add(ours2.ms, ref2.ms);
        warm_cpu.add(ours2.cpu_ms, ref2.cpu_ms);
      }
    }
    if (cold.ours.empty() || warm.ours.empty()) {
      fmt::print("  page {:2}: a run failed\n", n + 1);
      return 1;
    }
    const auto c_ours = bench::spread(cold.ours), c_ref = bench::spread(cold.ref);
    const auto w_ours = bench::spread(warm.ours), w_ref = bench::spread(warm.ref);
    fmt::print("  page {:2} empty cache: ours {} ms, mutool {} ms, ratio {}, processor time ratio {}\n", n + 1,
               bench::show(c_ours), bench::show(c_ref), bench::show(cold.ratio(), 3), bench::show(cold_cpu.ratio(), 3));
    fmt::print("          read twice:  ours {} ms, mutool {} ms, ratio {}, processor time ratio {}\n",
               bench::show(w_ours), bench::show(w_ref), bench::show(warm.ratio(), 3), bench::show(warm_cpu.ratio(), 3));
  }
  return 0;
}
