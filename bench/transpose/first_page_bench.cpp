// The first transposed page of the twenty-page LilyPond fixture, as a user waits for it: the real
// program in the headless harness opens the score at a page (the first, the tenth, the last), and
// once that page is drawn the user asks for the transposition as soon as the program offers it
// (Ctrl+T) and moves it up a tone as soon as the window shows its controls. Timed, wall clock:
// from the frame after the page was drawn to the frame whose board painted that page transposed.
// Frames run as the window's loop runs them, when one is due, and the bench sleeps between them,
// so that the reading (a thread behind the window's) gets the processor it would get.
//
// The reference is drawing the plain page: MuPDF in this process rendering the same page of the
// same bytes 1000 pixels high (the board's size), the document opened once. The two sides take
// turns run by run, the one going first changing each run; the process is pinned to the one
// processor it starts on. Printed per page: each run, then medians with [lowest-highest] of the
// transposed page, of the whole reading (when the score's reading was delivered, in the same runs),
// of the plain page, and of the ratio ours over the plain page, run by run.
//
//   taskset -c 13 tessaline_bench_first_transposed_page [runs] [pages, one-based: 1,10,20]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/support/blank_score_app.hpp"
#include "bench/support/measure.hpp"
#include "bench/support/mupdf_page.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "platform/src/shell/harness.hpp"

namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
namespace app = client::app;
namespace da = client::document_actions;

bool page_drawn(const app::PdfViewerApp& a, std::size_t page) {
  const auto& load = a.board->pages;
  return page < load.textures.size() && !load.textures[page].placeholder && a.board->canvas.current_page == page;
}

struct Timed {
  double transposed = -1;  // ms from the page drawn to the page painted in the new key
  double whole = -1;       // ms from the page drawn to the whole reading delivered
};

// One run: a fresh program opens the score at `page` and is transposed up a tone there.
Timed one_run(const std::vector<uint8_t>& pdf, std::size_t page, int run) {
  const fs::path dir = fs::temp_directory_path() / ("tessaline-first-transposed-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(run));
  fs::create_directories(dir);
  Timed out;
  {
    sh::Harness h;
    auto made = bench_support::open_score(h, dir, pdf);
    auto& a = static_cast<app::PdfViewerApp&>(*made);
    // As the window's loop: a frame when one is due (an input, a repaint asked for, a timed
    // repaint come), else a sleep until then, 5 ms at most, the harness's clock moved on by it.
    auto frame = [&] {
      if (h.frame_due()) {
        h.run_frame(a);
        return;
      }
      const auto wait = std::min<sh::Duration>(h.wait_time(), std::chrono::milliseconds(5));
      std::this_thread::sleep_for(wait);
      h.advance(wait);
    };
    const auto limit = bench::Clock::now() + std::chrono::seconds(120);
    while (a.board->pages.page_count() == 0 && bench::Clock::now() < limit) frame();
    if (page > 0) client::board::scroll_to_page(*a.board, page);
    while (!page_drawn(a, page) && bench::Clock::now() < limit) frame();
    const auto start = bench::Clock::now();
    const da::TranspositionInterval up{2, false};
    auto& t = a.ticks->transposition;
    while (bench::Clock::now() < limit) {
      frame();
      if (out.whole < 0 && app::hidden_bars::pages(a)) out.whole = bench::ms_since(start);
      // Each is the user's input, which the window answers with a frame.
      if (!t.open && app::ticks::notation_read(a)) {
        app::ticks::toggle_transposition(a);
        h.repaint_handle().request_repaint();
      }
      // The window's controls are shown once it has a reading: the user steps up a tone.
      if (t.open && t.reading && t.interval.semitones == 0) {
        t.interval = up;
        h.repaint_handle().request_repaint();
      }
      if (out.transposed < 0 && t.page_cache.count({page, up})) out.transposed = bench::ms_since(start);
      if (out.transposed >= 0 && out.whole >= 0) break;
    }
  }
  fs::remove_all(dir);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  const std::vector<int> pages = bench::page_counts(argc > 2 ? argv[2] : nullptr, "1,10,20");
  const int cpu = bench::pin_to_one_processor();
  const std::vector<uint8_t> pdf =
      bench::read_file(std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/pdf/score-20.pdf");
  if (pdf.empty()) {
    std::fprintf(stderr, "the twenty-page fixture cannot be read\n");
    return 1;
  }
  const bench_support::MuPdfPage mupdf(pdf);
  std::printf("cpu %d, %d runs, the twenty-page fixture up a tone\n", cpu, runs);
  for (const int one_based : pages) {
    const std::size_t page = std::size_t(std::max(1, std::min(20, one_based)) - 1);
    bench::Paired p;
    std::vector<double> whole;
    for (int run = 0; run < runs; ++run) {
      Timed ours;
      double ref = 0;
      bench::in_turn(
          run, [&] { ours = one_run(pdf, page, run); },
          [&] {
            const auto t = bench::Clock::now();
            mupdf.draw(int(page));
            ref = bench::ms_since(t);
          });
      if (ours.transposed < 0) {
        std::fprintf(stderr, "page %zu was never shown transposed\n", page + 1);
        return 1;
      }
      p.add(ours.transposed, ref);
      whole.push_back(ours.whole);
      std::printf("  page %zu run %d: transposed %.1f ms, whole reading %.1f ms, plain page %.2f ms\n", page + 1, run,
                  ours.transposed, ours.whole, ref);
    }
    std::printf("page %2zu: transposed page %s ms, whole reading %s ms, plain page (MuPDF) %s ms, ratio %s\n", page + 1,
                bench::show(bench::spread(p.ours)).c_str(), bench::show(bench::spread(whole)).c_str(),
                bench::show(bench::spread(p.ref)).c_str(), bench::show(p.ratio()).c_str());
  }
  return 0;
}
