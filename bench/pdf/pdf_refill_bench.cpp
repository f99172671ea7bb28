// A page drawn again as the board asks for it after a far jump or a zoom: one job of the page
// loader for the page wanted, from the job's start to the page's image reaching the receiving end.
// The loader's way, taking back the document the last job left open (its cross-reference, fonts
// and glyphs read already), against a job that opens its document afresh, as every job would if
// no document were kept between jobs (the kept document is closed before each such run, untimed).
//
// Both sides run in this process on one processor (the one the bench starts on), alternating run
// by run, the side that goes first changing from run to run. Every run asks for another page of a
// score of distinct pages (joined from different engraved sources, none sharing an object), spread
// over the whole score; no page is asked twice. Printed: medians with [lowest-highest] over the
// runs, and the ratio kept / fresh of each run, as its median and range.
//
// Usage: tessaline_bench_pdf_refill [runs] [score.pdf] [scale]   (no score: one of distinct pages
//        is made with bench/support/distinct_score.py; scale: pixels per point, 2 by default)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "bench/support/repeated_pages.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/pdf/loader.hpp"

namespace {

using namespace client::pdf;
using bench::Clock;

// Until no job holds the engine, and a little longer so that a document being closed on a load
// thread (which takes the engine's lock as it starts) is closed too.
void wait_engine_quiet() {
  for (int quiet = 0; quiet < 20;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    quiet = engine_lock_held() ? 0 : quiet + 1;
  }
}

// One refill of `page`: milliseconds from the job's start to its image received; negative when
// the job ended without it.
double refill(const base::SharedBytes& bytes, std::size_t pages, std::size_t page, float scale) {
  auto current = std::make_shared<std::atomic<uint32_t>>(static_cast<uint32_t>(page));
  auto wants = std::make_shared<PageWants>(pages);
  wants->want(page, true);
  const auto start = Clock::now();
  double took = -1;
  {
    auto rx = start_pdf_load(bytes, nullptr, false, current, scale, LoadKind::ZoomRerender, wants);
    while (auto m = rx.recv()) {
      if (std::holds_alternative<PageImage>(*m)) {
        took = bench::ms_since(start);
        break;
      }
      if (std::holds_alternative<Done>(*m) || std::holds_alternative<Error>(*m)) break;
    }
  }  // the receiver goes: the job stops at its next page
  wait_engine_quiet();
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  const int cpu = bench::pin_to_one_processor();
  const bench_support::PageBenchArgs args = bench_support::page_bench_args(argc, argv, 21);
  const int runs = args.runs;
  std::vector<uint8_t> file = bench_support::page_bench_score(args, 2 * runs + 2, "refill", TESSALINE_SOURCE_DIR);
  if (file.empty()) return 1;
  const auto pages = static_cast<std::size_t>(bench_support::page_total(file));
  const base::SharedBytes bytes(std::move(file));
  const float kScale = args.scale;

  // The document opened once, as the board opens it, and kept for the next job.
  if (refill(bytes, pages, 0, kScale) < 0) {
    std::fprintf(stderr, "the score's first page could not be drawn\n");
    return 1;
  }
  // Two pages a run, spread over the score and interleaved, so that neither side draws its pages
  // from one part of the score only and no page is drawn twice.
  const std::size_t stride = std::max<std::size_t>(1, (pages - 1) / std::size_t(2 * runs));
  const auto page_of = [&](int run, int k) { return (1 + std::size_t(2 * run + k) * stride) % pages; };
  bench::Paired paired;
  for (int run = 0; run < runs; ++run) {
    double kept = 0, fresh = 0;
    bench::in_turn(
        run, [&] { kept = refill(bytes, pages, page_of(run, 0), kScale); },
        [&] {
          close_kept_document();
          wait_engine_quiet();
          fresh = refill(bytes, pages, page_of(run, 1), kScale);
        });
    if (kept < 0 || fresh < 0) {
      std::fprintf(stderr, "run %d: a page was not drawn\n", run);
      return 1;
    }
    paired.add(kept, fresh);
  }
  close_kept_document();
  wait_engine_quiet();
  fmt::print("refill of one page, {} pages, scale {}, {} runs, processor {}\n", pages, kScale, runs, cpu);
  fmt::print("  kept document (ms)    {}\n", bench::show(bench::spread(paired.ours)));
  fmt::print("  fresh document (ms)   {}\n", bench::show(bench::spread(paired.ref)));
  fmt::print("  kept / fresh          {}\n", bench::show(paired.ratio()));
  return 0;
}
