// The analysis of a whole engraved score (load, every page's drawing, detection, matching)
// against the reference: loading the same PDF and reading every page's drawing alone, the work
// the detection starts from. Both run in the same warm process, pinned to one processor,
// alternating run by run; each run is the CPU time of one whole pass. Prints medians with the
// lowest and highest run, and the ratio of each run's two sides.
// Usage: tessaline_bench_score_map score.pdf [runs]
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "bench/support/measure.hpp"
#include "shared/src/score_map/analyze.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s score.pdf [runs]\n", argv[0]);
    return 2;
  }
  const std::vector<uint8_t> pdf = bench::read_file(argv[1]);
  const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
  if (pdf.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const int cpu = bench::pin_to_one_processor();
  std::atomic<bool> cancel{false};
  std::size_t sink = 0;
  auto ours = [&] {
    const double t = bench::cpu_ms();
    auto got = shared::score_map::analyze(pdf, {}, cancel);
    if (auto* m = std::get_if<shared::score_map::ScoreMap>(&got)) sink += m->pages.size();
    return bench::cpu_ms() - t;
  };
  auto reference = [&] {
    const double t = bench::cpu_ms();
    auto loaded = shared::score_map::extract::ScorePdf::load(pdf);
    if (loaded)
      for (std::size_t i = 0; i < loaded->page_count(); ++i) sink += loaded->page(i).hlines.size();
    return bench::cpu_ms() - t;
  };
  ours();
  reference();
  bench::Paired p;
  for (int r = 0; r < runs; ++r) {
    double a = 0, b = 0;
    bench::in_turn(r, [&] { a = ours(); }, [&] { b = reference(); });
    p.add(a, b);
  }
  std::printf("cpu %d, %d runs, ms per whole score\n", cpu, runs);
  std::printf("analyze            %s\n", bench::show(bench::spread(p.ours)).c_str());
  std::printf("page reading alone %s\n", bench::show(bench::spread(p.ref)).c_str());
  std::printf("ratio              %s\n", bench::show(p.ratio(), 3).c_str());
  return sink == 0 ? 1 : 0;
}
