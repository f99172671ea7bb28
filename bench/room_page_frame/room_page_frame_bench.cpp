// The thread's processor time of one board frame of a room's page: page 1 of a score holding
// 36,000 pen strokes (as twenty peers writing for three minutes leave it), shown at 1:1 in a
// 1600 × 1000 window, the pointer moving over it with the pen in hand (every move draws the board
// again). A frame is the page's marks painted as shapes and handed to the toolkit's draw list
// (tessellated, or replayed where kept), what the window then waits for before it can draw.
//
// Ours: the marks kept between frames (the board's own cache, without a GPU picture, so that its
// replayed geometry is counted on the processor). Reference: no cache, as the page painting runs
// with none: every record of the page's maps read from the document, decoded, tested, painted and
// tessellated again each frame. Both sides paint the same document in the same toolkit context,
// pinned to one processor, alternating run by run (the side that goes first changing); each run
// is the median of a few frames; medians of the runs with their spread.
//
// Usage: tessaline_bench_room_page_frame [runs, default 11] [strokes, default 36000]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/headless_gui.hpp"
#include "bench/support/measure.hpp"
#include "bench/support/room_strokes.hpp"
#include "client/src/canvas/paint/draw_page.hpp"
#include "client/src/canvas/paint/marks_cache.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/sidecar/doc_bridge.hpp"

namespace {

using namespace client;

constexpr float kPageW = 595, kPageH = 842;

// One frame of the board over the page; the shapes and kept shapes painted.
std::size_t frame(bench::HeadlessGui& gui, const platform::crdt::Doc& doc, canvas::paint::MarksCache* cache,
                  canvas::paint::PagePaint& kept) {
  std::size_t shapes = 0;
  gui.frame([&] {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    canvas::paint::MarkupInput in;
    const canvas::paint::Rect page{{100, 40}, {100 + kPageW, 40 + kPageH}};
    in.placement = {0, page, {{0, 0}, {1600, 1000}}, 1.0f};
    in.doc = &doc;
    in.plain_highlighter = false;
    in.cache = cache;
    in.look = canvas::paint::toolkit_look(dl);
    canvas::paint::paint_page_markups(in, kept);
    canvas::paint::draw_page_paint(dl, kept);
    shapes = kept.shapes.size() + kept.cached_shapes;
  });
  return shapes;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  const std::size_t strokes = argc > 2 ? std::size_t(std::max(1, std::atoi(argv[2]))) : 36000;
  constexpr int kFrames = 5;
  const int cpu = bench::pin_to_one_processor();

  platform::crdt::Doc doc;
  sidecar::sync_to_doc(bench::room_strokes(strokes), doc);
  bench::HeadlessGui gui(theme::AppTheme::SonataGold, {1600, 1000}, {400, 300});
  canvas::paint::MarksCache cache;
  canvas::paint::PagePaint ours_kept, ref_kept;
  // The first frame of ours paints every mark into the cache, as the window's first sight of the
  // page does; what follows is the settled page.
  const std::size_t ours_shapes = frame(gui, doc, &cache, ours_kept);
  const std::size_t ref_shapes = frame(gui, doc, nullptr, ref_kept);
  std::printf("%zu pen strokes on the page; shapes a frame: ours %zu, reference %zu; pinned to processor %d\n",
              strokes, ours_shapes, ref_shapes, cpu);

  auto median_frame = [&](canvas::paint::MarksCache* c, canvas::paint::PagePaint& kept) {
    std::vector<double> t;
    for (int i = 0; i < kFrames; ++i) {
      const double start = bench::thread_cpu_ms();
      frame(gui, doc, c, kept);
      t.push_back(bench::thread_cpu_ms() - start);
    }
    return bench::spread(t).median;
  };
  bench::Paired p;
  for (int run = 0; run < runs; ++run) {
    double o = 0, r = 0;
    bench::in_turn(run, [&] { o = median_frame(&cache, ours_kept); }, [&] { r = median_frame(nullptr, ref_kept); });
    p.add(o, r);
  }
  std::printf("one board frame, thread CPU ms (%d runs alternating, each the median of %d frames):\n", runs, kFrames);
  std::printf("  marks kept between frames:        %s\n", bench::show(bench::spread(p.ours), 2).c_str());
  std::printf("  every record painted each frame:  %s\n", bench::show(bench::spread(p.ref), 2).c_str());
  std::printf("  kept / painted each frame:        %s\n", bench::show(p.ratio(), 4).c_str());
  std::printf("marks cache: %llu records painted, %llu vertices replayed in all\n",
              (unsigned long long)cache.counts.records_painted, (unsigned long long)cache.counts.vertices_replayed);
  return 0;
}
