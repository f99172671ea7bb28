// The frame that opens a score starts the check of whether it can be split by instrument. The
// user waits on that frame for the first page; the check's verdict comes later, on a worker.
// Opened from a file, the score's bytes are read when first needed, and the check reads only the
// pages it samples. Two ways of handing the check its input, in the same state, in turn run by
// run on one processor, each from a freshly opened file of the same score:
//   shared: the worker is lent the document's bytes as they are held (the file, not read yet);
//   copy:   the frame makes a copy of the bytes for the worker (reading the whole file first).
// Timed, wall clock: the frame's step (the PDF's key, the hand-over and the thread's start), and
// from the step to the verdict. Printed: medians with their lowest and highest run.
//   tessaline_bench_score_map_probe score.pdf [runs]
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/src/file_bytes.hpp"
#include "bench/support/measure.hpp"
#include "client/src/document_actions/pdf_key.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/document_actions/score_map_jobs.hpp"

using namespace client::document_actions;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s score.pdf [runs]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path path = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
  const int cpu = bench::pin_to_one_processor();
  const auto engine = make_score_map_engine();
  std::vector<double> step_shared, step_copy, verdict_shared, verdict_copy;
  std::uint64_t sink = 0;
  auto wait_verdict = [](ScoreMapState& m) {
    for (;;) {
      auto got = m.probe->try_recv();
      if (!got.is_empty()) return got.has_value() ? got->code : std::uint8_t{3};
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };
  auto shared_side = [&] {
    ScoreMapState m;
    const base::SharedBytes bytes = base::SharedBytes::of_file(base::LateFileBytes::open(path));
    const auto t = bench::Clock::now();
    sink += pdf_key_of(bytes);
    score_map_jobs::start_probe(m, engine, bytes);
    step_shared.push_back(bench::ms_since(t));
    sink += wait_verdict(m);
    verdict_shared.push_back(bench::ms_since(t));
  };
  auto copy_side = [&] {
    ScoreMapState m;
    const base::SharedBytes bytes = base::SharedBytes::of_file(base::LateFileBytes::open(path));
    const auto t = bench::Clock::now();
    sink += pdf_key_of(bytes);
    score_map_jobs::start_probe(m, engine, base::SharedBytes(base::SharedBytes::Bytes(*bytes)));
    step_copy.push_back(bench::ms_since(t));
    sink += wait_verdict(m);
    verdict_copy.push_back(bench::ms_since(t));
  };
  for (int r = 0; r < runs; ++r) bench::in_turn(r, shared_side, copy_side);
  std::printf("%s, pinned to processor %d, %d runs, wall ms median [lowest-highest]\n", path.filename().c_str(), cpu,
              runs);
  std::printf("  frame's step, shared: %s\n", bench::show(bench::spread(step_shared)).c_str());
  std::printf("  frame's step, copy:   %s\n", bench::show(bench::spread(step_copy)).c_str());
  std::printf("  to the verdict, shared: %s\n", bench::show(bench::spread(verdict_shared)).c_str());
  std::printf("  to the verdict, copy:   %s\n", bench::show(bench::spread(verdict_copy)).c_str());
  return sink == 42 ? 1 : 0;
}
