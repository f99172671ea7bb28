// Process CPU time of one whole board frame of the program in the headless harness, the bar fixer
// put down, in three states a user reaches:
//  1. the first page of the ten-page LilyPond fixture carrying 200 stored fixes (sharps and
//     fingerings made by the fixer's own session on the page's read heads);
//  2. the same score with those fixes copied to each of its other nine pages (2,000 stored fixes,
//     200 of them on each page);
//  3. a long score of distinct engraved pages (the path given, e.g. 1,000 pages made by
//     bench/support/distinct_score.py) with a part map of every page (three systems of four
//     instruments' bands) and "Show Part Lines" on.
// Each state's frame is timed 201 times, each after one untimed frame. Printed: medians with
// [lowest-highest]. The program's two forms (the page's fixes and part lines read in the frame
// that paints them, or kept from frame to frame) are compared by running this same benchmark
// built from each, the two binaries taking turns run by run on one processor.
// Usage: tessaline_bench_markup_reads long-score.pdf
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "bench/support/blank_score_app.hpp"
#include "bench/support/measure.hpp"
#include "bench/support/bar_fixes.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/corrections/stored_fixes.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/harness.hpp"
#include "score_reader/src/notation/page.hpp"
#include "shared/src/score_map/schema.hpp"

namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
namespace app = client::app;
namespace nt = score_reader::notation;

constexpr std::size_t kFixes = 200;
constexpr int kRuns = 201;

using bench_support::frames_until;
using bench_support::fix_count;

void make_fixes(app::PdfViewerApp& a, const nt::PageNotation& page) { bench_support::make_fixes(a, page, kFixes); }

bench::Spread frames(sh::Harness& h, app::PdfViewerApp& a) {
  std::vector<double> t;
  for (int r = 0; r < kRuns; ++r) {
    h.run_frame(a);
    const double at = bench::cpu_ms();
    h.run_frame(a);
    t.push_back(bench::cpu_ms() - at);
  }
  return bench::spread(t);
}

shared::score_map::ScoreMap part_map(std::uint32_t pages) {
  shared::score_map::ScoreMap m;
  m.page_count = pages;
  m.instruments = {{0, "Flute", "Fl.", 1}, {1, "Oboe", "Ob.", 1}, {2, "Violin", "Vn.", 1}, {3, "Cello", "Vc.", 1}};
  for (std::uint32_t p = 0; p < pages; ++p) {
    shared::score_map::PageMap page{p, {}};
    for (int s = 0; s < 3; ++s) {
      shared::score_map::SystemMap sys;
      const float top = 0.08f + 0.3f * float(s);
      sys.bounds = {0.08f, top, 0.92f, top + 0.24f};
      for (std::uint16_t i = 0; i < 4; ++i)
        sys.bands.push_back({i, top + 0.06f * float(i), top + 0.06f * float(i + 1)});
      page.systems.push_back(std::move(sys));
    }
    m.pages.push_back(std::move(page));
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s long-score.pdf\n", argv[0]);
    return 2;
  }
  const int cpu = bench::pin_to_one_processor();
  const fs::path dir = fs::temp_directory_path() / fmt::format("tessaline-markup-reads-{}", ::getpid());
  fs::create_directories(dir / "fixes");
  fs::create_directories(dir / "parts");
  const auto pdf = bench::read_file(std::string(TESSALINE_SOURCE_DIR) +
                                    "/score_reader/tests/fixtures/lilypond-ten-pages.pdf");
  const auto long_pdf = bench::read_file(argv[1]);
  if (pdf.empty() || long_pdf.empty()) {
    std::fprintf(stderr, "a score is missing\n");
    return 1;
  }
  int status = 0;
  {
    sh::Harness h;
    auto holder = bench_support::open_score(h, dir / "fixes", pdf);
    auto& a = static_cast<app::PdfViewerApp&>(*holder);
    if (!bench_support::read_score_shown(h, a)) return 1;
    client::modals::put_tool_in_hand(a, client::tools::ToolType::BarFixer);
    make_fixes(a, client::modals::score_reading(a)->at(0));
    client::modals::put_tool_in_hand(a, client::tools::ToolType::None);
    for (int i = 0; i < 10; ++i) h.run_frame(a);
    const std::size_t one_page = fix_count(a);
    const bench::Spread first = frames(h, a);
    const std::size_t first_shapes = a.board->drawn.marks_shapes;
    // The same fixes on every other page, under ids of their own.
    platform::crdt::Doc& doc = *a.annotations->doc;
    const auto fixes = client::corrections::stored_fixes(doc);
    for (std::uint16_t page = 1; page < 10; ++page)
      for (auto p : fixes) {
        p.patch_id = fmt::format("{}-{}", p.patch_id, page);
        p.page_index = page;
        client::corrections::store_fix(doc, p);
      }
    for (int i = 0; i < 10; ++i) h.run_frame(a);
    const bench::Spread every = frames(h, a);
    const std::size_t every_shapes = a.board->drawn.marks_shapes;
    std::printf("processor %d; %d runs, process CPU ms of one board frame\n", cpu, kRuns);
    std::printf("fixes: %zu stored, all on the first page: %s (%zu shapes painted over the pages shown)\n", one_page,
                bench::show(first, 3).c_str(), first_shapes);
    std::printf("fixes: %zu stored, %zu on each page:     %s (%zu shapes)\n", fix_count(a), one_page,
                bench::show(every, 3).c_str(), every_shapes);
    if (one_page < kFixes) status = 1;
    holder.reset();
  }
  {
    sh::Harness h;
    auto holder = bench_support::open_score(h, dir / "parts", long_pdf);
    auto& a = static_cast<app::PdfViewerApp&>(*holder);
    frames_until(h, a, 20000, [&] { return !a.board->pages.channel && !a.board->pages.textures.empty(); });
    const auto pages = static_cast<std::uint32_t>(a.board->pages.page_count());
    if (!a.write_score_map(part_map(pages))) {
      std::fprintf(stderr, "the part map was not stored\n");
      return 1;
    }
    for (int i = 0; i < 10; ++i) h.run_frame(a);
    const bench::Spread lines = frames(h, a);
    std::printf("part lines: a map of %u pages, 3 systems of 4 parts a page: %s (%zu shapes, %zu pages shown)\n",
                pages, bench::show(lines, 3).c_str(), a.board->drawn.marks_shapes, a.board->drawn.visible_pages.size());
    holder.reset();
  }
  fs::remove_all(dir);
  return status;
}
