// CPU time of laying out one board frame's 500 instrument marks of mixed kinds (staff bars with
// notes, keyboard diagrams, piano guide lines and marks, bowed-string guides, fingerboards,
// harmonics and chord symbols). Two sides in the same process and state, alternating frame by
// frame and each side going first in turn: every layout computed afresh, and the same frame
// through the per-record layout cache (unchanged records are not laid out again). Prints the
// medians with their spread.
#include <time.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "bench/guides/lay.hpp"
#include "bench/guides/marks.hpp"
#include "bench/support/measure.hpp"
#include "shared/src/layout_cache/layout_cache.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"

namespace {

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

using guides_bench::Laid;
using guides_bench::lay;
using guides_bench::Mark;
using guides_bench::Page;

}  // namespace

int main() {
  const std::vector<Mark> all = guides_bench::marks();
  const Page page = {595, 842};
  shared::layout_cache::LayoutCache<Mark, Page, Laid> cache;
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < all.size(); ++i) ids.push_back("m" + std::to_string(i));
  std::size_t sink = 0;
  auto fresh = [&] {
    for (const Mark& m : all) sink += lay(m, page).layout.index();
  };
  auto cached = [&] {
    for (std::size_t i = 0; i < all.size(); ++i) sink += cache.get(ids[i], all[i], page, lay).layout.index();
  };
  for (int i = 0; i < 20; ++i) fresh(), cached();
  std::vector<double> a, b;
  for (int run = 0; run < 300; ++run) {
    for (int side = 0; side < 2; ++side) {
      const bool fresh_now = (side == 0) == (run % 2 == 0);
      const double t0 = thread_cpu_ms();
      if (fresh_now)
        fresh();
      else
        cached();
      (fresh_now ? a : b).push_back(thread_cpu_ms() - t0);
    }
  }
  std::printf("500 marks laid out afresh, CPU ms per frame: %s\n", bench::show(bench::spread(a), 3).c_str());
  std::printf("500 marks through the layout cache, CPU ms per frame: %s\n", bench::show(bench::spread(b), 3).c_str());
  std::printf("(300 alternating frames each, median [min-max]; %zu)\n", sink % 7);
  return 0;
}
