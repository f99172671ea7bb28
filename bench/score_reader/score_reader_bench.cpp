// Time per page of interpreting a ten-page engraved score, and the same work done by
// `mutool trace` (MuPDF interpreting every page and writing what it met), measured in the same
// run. Two ratios are reported as counters: whole runs (loading the file included on both sides,
// mutool's process start too), and pages alone (ours with the file loaded, mutool's marginal
// time of the pages after its first).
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

// Median seconds of `mutool trace` over the given pages ("" for all), a few runs.
double mutool_seconds(const std::string& pages) {
  std::vector<double> runs;
  for (int i = 0; i < 9; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(("mutool trace '" + kScore + "' " + pages + " >/dev/null 2>&1").c_str()) != 0) return 0;
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

struct MutoolTimes {
  double per_page = 0;           // a whole run (process start and loading included) per page
  double marginal_per_page = 0;  // the pages after the first: (all pages - first page) / (n - 1)
};

MutoolTimes mutool_times(std::size_t pages) {
  MutoolTimes t;
  if (std::system("command -v mutool >/dev/null 2>&1") != 0 || pages < 2) return t;
  double all = mutool_seconds("");
  double first = mutool_seconds("1");
  t.per_page = all / double(pages);
  t.marginal_per_page = std::max(0.0, all - first) / double(pages - 1);
  return t;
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
  // Pages only, the file already loaded, against mutool's pages after its first.
  double ours_pages = 0;
  {
    auto start = std::chrono::steady_clock::now();
    const int rounds = 20;
    for (int r = 0; r < rounds; ++r)
      for (std::size_t i = 0; i < pages; ++i) benchmark::DoNotOptimize(pdf->page_made_by(i, producer, false));
    ours_pages = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / (rounds * double(pages));
  }
  MutoolTimes ref = mutool_times(pages);
  state.counters["us_per_page"] = ours * 1e6;
  state.counters["mutool_us_per_page"] = ref.per_page * 1e6;
  state.counters["ratio_to_mutool"] = ref.per_page > 0 ? ours / ref.per_page : 0;
  state.counters["us_per_page_loaded"] = ours_pages * 1e6;
  state.counters["mutool_marginal_us_per_page"] = ref.marginal_per_page * 1e6;
  state.counters["ratio_to_mutool_marginal"] = ref.marginal_per_page > 0 ? ours_pages / ref.marginal_per_page : 0;
}
BENCHMARK(BM_InterpretTenPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
