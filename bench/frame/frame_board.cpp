// The board frame bench's second figure: one whole board frame, headless (see frame_bench.cpp).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <variant>
#include <vector>

#include "bench/frame/frame_figures.hpp"
#include "bench/support/blank_score_app.hpp"
#include "bench/support/measure.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "platform/src/shell/harness.hpp"

namespace frame_bench {

namespace fs = std::filesystem;
namespace sh = platform::shell;

void frame_figure(int runs, const fs::path& dir) {
  sh::Harness h;
  auto holder = bench_support::open_blank_score(h, dir, 40);
  // `app` refers into `holder` and is valid only until the reset at the end.
  auto& app = static_cast<client::app::PdfViewerApp&>(*holder);
  // A page count of 1 puts every stroke on page index 0.
  add_strokes(500, 1, *app.annotations->doc);
  // Runs frames until no page channel is open and at least one texture exists. The pauses give
  // work outside this thread time to finish; after 2000 frames the measurement goes ahead
  // regardless.
  for (int i = 0; i < 2000 && (app.board->pages.channel || app.board->pages.textures.empty()); ++i) {
    h.run_frame(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Untimed frames, so that work left over from loading is less likely to fall into the first run.
  for (int i = 0; i < 5; ++i) h.run_frame(app);
  std::size_t shapes = 0;
  bench::Paired p;
  for (int r = 0; r < runs; ++r) {
    double t = bench::cpu_ms();
    h.run_frame(app);
    const double ours = bench::cpu_ms() - t;
    // Read after `ours` is taken, so the counting is not part of the timed frame.
    shapes += app.board->drawn.marks_shapes;
    t = bench::cpu_ms();
    h.run_ui([](sh::Frame&) { return 0; });
    const double ref = bench::cpu_ms() - t;
    p.add(ours, ref);
  }
  // The shape count is the mean over the runs; with zero runs the division is skipped.
  std::printf(
      "board frame, 40 pages, 500 strokes on the visible page: %s ms CPU; empty harness frame: %s ms CPU; "
      "ratio %s (%d runs, %zu mark shapes a frame)\n",
      bench::show(bench::spread(p.ours), 3).c_str(), bench::show(bench::spread(p.ref), 3).c_str(),
      bench::show(p.ratio(), 2).c_str(), runs, runs ? shapes / std::size_t(runs) : 0);
  holder.reset();
}

}  // namespace frame_bench
