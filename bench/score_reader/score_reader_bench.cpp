// Time per page of interpreting a ten-page engraved score, and the same work done by
// `mutool trace` (MuPDF interpreting every page and writing what it met), measured in the same
// run. The ratio is reported as a counter of the score reader's benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "score_reader/src/pdf/score_pdf.hpp"

namespace {

const std::string kScore = std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/lilypond-ten-pages.pdf";

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string s = ss.str();
  return {s.begin(), s.end()};
}

// Seconds per page of one `mutool trace` run over the whole file (median of a few runs).
double mutool_seconds_per_page(std::size_t pages) {
  if (std::system("command -v mutool >/dev/null 2>&1") != 0) return 0;
  std::vector<double> runs;
  for (int i = 0; i < 7; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(("mutool trace '" + kScore + "' >/dev/null 2>&1").c_str()) != 0) return 0;
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2] / double(pages);
}

void BM_InterpretTenPages(benchmark::State& state) {
  auto bytes = read_file(kScore);
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  if (!pdf) {
    state.SkipWithError("the score could not be loaded");
    return;
  }
  std::size_t pages = pdf->page_count();
  std::string producer = pdf->producer();
  for (auto _ : state) {
    for (std::size_t i = 0; i < pages; ++i) {
      auto prims = pdf->page_made_by(i, producer, false);
      benchmark::DoNotOptimize(prims);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations() * pages));
  // Our time per page, loading the file included as mutool's run includes it.
  double ours = 0;
  {
    auto start = std::chrono::steady_clock::now();
    const int rounds = 20;
    for (int r = 0; r < rounds; ++r) {
      auto again = score_reader::pdf::ScorePdf::load(bytes);
      for (std::size_t i = 0; i < pages; ++i) benchmark::DoNotOptimize(again->page_made_by(i, again->producer(), false));
    }
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / (rounds * double(pages));
  }
  double reference = mutool_seconds_per_page(pages);
  state.counters["us_per_page"] = ours * 1e6;
  state.counters["mutool_us_per_page"] = reference * 1e6;
  state.counters["ratio_to_mutool"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_InterpretTenPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
