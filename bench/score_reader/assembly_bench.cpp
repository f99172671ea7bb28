// Score assembly: the reading of a 40-page orchestral score assembled into a written score, time
// per page, beside the time the staff reading takes per page of the pages it is made from.
//
// The score: the ten pages of the LilyPond piano score, each read once (scene and staff reading,
// as the fixture tests do), each system's two staves stacked six times into a system of twelve
// staves, and the ten pages repeated four times: 40 pages, twelve parts of 800 bars. Ours: the export's assembly of
// those 40 pages (cleaning, barline alignment, hidden staves, the assembly itself with its filter, marks anchored), in
// this process. Beside it: the staff reading of the ten source pages (scene build and every staff read) in this
// process, per page. The two alternate run by run.
//
// Printed: medians with [lowest-highest] over the runs, in milliseconds per page.
//
// Usage: tessaline_assembly_bench [runs]
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "score_reader/src/musicxml/assembly.hpp"
#include "bench/score_reader/orchestral_score.hpp"

using bench::Clock;
using score_reader::notation::PageNotation;

using bench::orchestral::read_one;

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 9;
  const auto loaded = bench::orchestral::ten_pages_orchestrated();
  if (!loaded) {
    fmt::print("the ten-page fixture did not load\n");
    return 1;
  }
  const auto& prims = loaded->prims;
  const auto& score = loaded->pages;
  const auto& assembly = score_reader::musicxml::score_assembly();
  auto keep = [](const score_reader::musicxml::BarKey&) { return true; };
  auto marks = assembly.anchored(score);
  std::size_t bars = 0, parts = 0;
  {
    auto a = assembly.assemble(score, false, keep, marks);
    if (a.index() != 0) {
      fmt::print("the orchestral score did not assemble\n");
      return 1;
    }
    parts = std::get<0>(a).model.parts.size();
    bars = parts ? std::get<0>(a).model.parts[0].bars.size() : 0;
  }
  bench::Paired t;
  for (int r = 0; r < runs; ++r) {
    auto t0 = Clock::now();
    auto a = assembly.assemble(score, false, keep, marks);
    double ours = bench::ms_since(t0) / double(score.size());
    auto t1 = Clock::now();
    std::size_t measures = 0;
    for (const auto& p : prims) measures += read_one(p).measures.size();
    double ref = bench::ms_since(t1) / double(prims.size());
    if (a.index() != 0 || measures == 0) return 1;
    t.add(ours, ref);
  }
  fmt::print("Assembly of {} pages ({} parts of {} bars): {} ms per page\n", score.size(), parts, bars,
             bench::show(bench::spread(t.ours), 3));
  fmt::print("Staff reading of the {} source pages (2 staves a system): {} ms per page\n", prims.size(),
             bench::show(bench::spread(t.ref), 3));
  fmt::print("Assembly per page over reading per page: {} ({} runs, alternating)\n", bench::show(t.ratio(), 3), runs);
  return 0;
}
