// CPU time of one board frame: a 40-page document laid out in a column and scrolled to the
// middle, and the markups of every visible page painted as shapes (500 marks of mixed kinds on
// the middle page, 20 on each other page, highlighter ink tessellated for the multiply pass).
// The reference draws the same frame with the same painters from the document read whole
// through the sidecar bridge (every record decoded into the annotation state), the other way a
// board could get its marks. The two alternate run by run; medians with their spread.
#include <cstdio>
#include <string>

#include "bench/canvas/sidecar_side.hpp"
#include "bench/support/measure.hpp"
#include "client/src/canvas/board.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/theme/shapes.hpp"

namespace {

using namespace client;
using canvas_bench::Frame;
using canvas_bench::lay_out;
using canvas_bench::reference;
using canvas_bench::write_marks;

std::size_t kPages = 40;
std::size_t kMiddle = 20;

// The board keeps one result a visible page from frame to frame.
std::vector<canvas::paint::PagePaint> kept(4);

std::size_t ours(const platform::crdt::Doc& doc) {
  const Frame f = lay_out();
  std::size_t shapes = 0;
  for (std::size_t slot = 0; slot < f.visible.size(); ++slot) {
    const std::size_t page = f.visible[slot];
    canvas::paint::MarkupInput in;
    in.placement = {std::uint16_t(page), f.rects[page], f.view, f.rects[page].width() / 600};
    in.doc = &doc;
    in.plain_highlighter = false;
    auto& p = kept[slot % kept.size()];
    canvas::paint::paint_page_markups(in, p);
    shapes += p.shapes.size();
  }
  return shapes;
}

void measure(const char* what) {
  platform::crdt::Doc doc;
  write_marks(doc, kPages, kMiddle);
  const Frame f = lay_out();
  std::printf("%s\n", what);
  std::printf("visible pages:");
  for (auto p : f.visible) std::printf(" %zu", p);
  std::printf("; shapes: ours %zu, reference %zu\n", ours(doc), reference(doc));
  constexpr int kRuns = 31, kFrames = 20;
  bench::Paired frame;
  for (int run = 0; run < kRuns; ++run) {
    std::size_t sink = 0;
    double t = bench::cpu_ms();
    for (int i = 0; i < kFrames; ++i) sink += ours(doc);
    const double o = (bench::cpu_ms() - t) / kFrames;
    t = bench::cpu_ms();
    for (int i = 0; i < kFrames; ++i) sink += reference(doc);
    const double r = (bench::cpu_ms() - t) / kFrames;
    frame.add(o, r);
    if (sink == 0) std::printf("nothing painted\n");
  }
  std::printf("  one board frame, CPU ms: ours %s, reference %s, ours/reference %s (%d runs of %d frames)\n",
              bench::show(bench::spread(frame.ours), 3).c_str(), bench::show(bench::spread(frame.ref), 3).c_str(),
              bench::show(frame.ratio(), 2).c_str(), kRuns, kFrames);
}

}  // namespace

canvas_bench::Frame canvas_bench::lay_out() {
  static std::vector<geometry::PageSize> sizes;
  sizes.assign(kPages, geometry::PageSize{600, 800});
  canvas::BoardLayoutInput in;
  in.page_sizes = sizes;
  in.page_count = kPages;
  in.visible_width = 1000;
  // Scrolled so that the middle page fills the view.
  in.content_origin = {0, -float(kMiddle) * (800 + canvas::kItemSpacing) + 40};
  canvas_bench::Frame f;
  f.rects = canvas::layout_board(in).page_rects;
  f.view = {{0, 0}, {1000, 760}};
  f.visible = canvas::visible_pages(f.rects, f.view);
  return f;
}

int main() {
  kPages = 1, kMiddle = 0;
  measure("a one-page score with 500 marks");
  kPages = 40, kMiddle = 20;
  measure("a 40-page score scrolled to the middle (500 marks there, 20 on every other page)");
  return 0;
}
