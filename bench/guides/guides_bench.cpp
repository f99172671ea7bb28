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

#include "bench/guides/marks.hpp"
#include "bench/support/measure.hpp"
#include "shared/src/chord_symbol/layout.hpp"
#include "shared/src/layout_cache/layout_cache.hpp"
#include "shared/src/piano_guide/guide_geometry.hpp"
#include "shared/src/piano_keyboard/keyboard_layout.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"
#include "shared/src/violin_guide/guide_geometry.hpp"
#include "shared/src/violin_harmonic/harmonic_layout.hpp"

namespace {

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

using Page = std::array<float, 2>;
using shared::violin_guide::GuideLayout;

using guides_bench::Mark;

struct Laid {
  std::variant<GuideLayout, shared::staff_bar::StaffLayout> layout;
  bool operator==(const Laid&) const = default;
};

Laid lay(const Mark& m, const Page& page) {
  return std::visit(
      [&](const auto& r) -> Laid {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, shared::staff_bar::StaffBarData>) {
          return {shared::staff_bar::layout(r)};
        } else if constexpr (std::is_same_v<T, shared::piano_keyboard::PianoKeyboardData>) {
          return {shared::piano_keyboard::layout(r, page)};
        } else if constexpr (std::is_same_v<T, shared::piano_guide::PianoGuideData>) {
          return {shared::piano_guide::layout(r, page)};
        } else if constexpr (std::is_same_v<T, shared::piano_keyboard::PianoMarkData>) {
          return {shared::piano_keyboard::layout(r.mark, {r.pos[0] * page[0], r.pos[1] * page[1]}, r.size)};
        } else if constexpr (std::is_same_v<T, shared::violin_guide::ViolinGuideData>) {
          return {shared::violin_guide::layout(r, page[0], page[1])};
        } else if constexpr (std::is_same_v<T, shared::violin_fingerboard::ViolinFingerboardData>) {
          return {shared::violin_fingerboard::layout(r, page[0], page[1])};
        } else if constexpr (std::is_same_v<T, shared::violin_harmonic::ViolinHarmonicData>) {
          return {shared::violin_harmonic::layout(r, page[0], page[1])};
        } else {
          return {shared::chord_symbol::layout(r.chord, r.style, r.pos[0] * page[0], r.pos[1] * page[1], r.size)};
        }
      },
      m);
}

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
