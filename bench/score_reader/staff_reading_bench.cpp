// Staff reading: the worst-case bar of the middle-voice search, and every staff of the ten-page
// score read page by page.
//
// 1. Worst-case bar. The middle-voice search of one bar with the most items its bounds allow (14
//    stem-up chords that may form a middle voice, a stem-down chord, 4 rests), in the mode that
//    enumerates the most assignments. Ours keeps its readings in a hash of their notes; the
//    reference is the same search that compares each new reading with every reading kept.
//    Same process, same input, the two alternating call by call.
// 2. Pages. Each page of the ten-page LilyPond score, in a fresh process of this program that
//    loads the PDF, interprets the page, builds its scene and reads every staff, against a fresh
//    `mutool trace` of the same page (load, interpret, trace to /dev/null); the two alternate
//    page by page, run by run. The time the staff reading alone takes inside our process is
//    printed beside it.
//
// 3. Worst-case bar of the voice separation: 40 thirty-seconds (29 stem-up chords, one stem-down
//    chord, 10 rests) close together, more than two voices can fill, so every reader is tried
//    and then the exhaustive search, which walks some twenty thousand partial assignments. The
//    reference is the exhaustive search alone on the same items (two voices, then three, as the
//    separation runs it): the difference is what the readers before it cost. Same process, same
//    input, alternating call by call.
//
// Medians with [lowest-highest] over the runs, in milliseconds.
//
// Usage: tessaline_staff_reading_bench [runs]
//        tessaline_staff_reading_bench --page FILE N   (one page, for the fresh-process side)
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/score_reader/staff_reading_bench.hpp"
#include "bench/support/measure.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/scene/page_scene.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"

using bench::Clock;
using namespace score_reader;
using namespace score_reader::staff_reading;

namespace {

// One page in this process: load, interpret, scene, every staff read. Returns the staff reading
// time alone.
double one_page(const std::string& file, int n, std::size_t* bars) {
  auto pdf = pdf::ScorePdf::load(bench::read_file(file));
  if (!pdf) return -1;
  auto prims = pdf->page(std::size_t(n));
  auto scene = page::PageScene::build(prims);
  auto t = Clock::now();
  auto reads = read_page(scene);
  double ms = bench::ms_since(t);
  if (bars) {
    *bars = 0;
    for (const auto& s : reads) *bars += s.measures.size();
  }
  return ms;
}

void bench_pages(const char* self, int runs) {
  const std::string file = std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/fixtures/lilypond-ten-pages.pdf";
  auto pdf = pdf::ScorePdf::load(bench::read_file(file));
  if (!pdf) {
    fmt::print("cannot open {}\n", file);
    return;
  }
  const std::size_t pages = pdf->page_count();
  fmt::print(
      "ten-page score, fresh process per page: ours (load, interpret, scene, read every staff) "
      "against mutool trace\n");
  for (std::size_t n = 0; n < pages; ++n) {
    bench::Paired p;
    std::vector<double> reading;
    std::size_t bars = 0;
    for (int r = 0; r < runs; ++r) {
      auto ours = bench::run_here({self, "--page", file, std::to_string(n)});
      auto ref = bench::run_here({"mutool", "trace", file, std::to_string(n + 1)});
      if (ours.ok && ref.ok) p.add(ours.ms, ref.ms);
      reading.push_back(one_page(file, int(n), &bars));
    }
    fmt::print("  page {:2}: ours {} ms, mutool {} ms, ratio {}; staff reading alone {} ms ({} bars)\n", n + 1,
               bench::show(bench::spread(p.ours)), bench::show(bench::spread(p.ref)), bench::show(p.ratio(), 3),
               bench::show(bench::spread(reading), 3), bars);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--page") return one_page(argv[2], std::atoi(argv[3]), nullptr) < 0;
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 9;
  staff_reading_bench::bench_worst_bar(runs);
  staff_reading_bench::bench_worst_separation(runs);
  bench_pages(argv[0], runs);
}
