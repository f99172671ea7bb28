// Thread CPU time of one board frame of a page with its overlays: an open comment window, 40
// masking tapes (one hovered), 20 audio pins carrying 2 s recordings with three 2 s takes each
// (their badges painted) and 8 live arrival beacons, painted as shapes with the comment window
// drawn in a headless toolkit context. Ours reads the pins afresh in the page's painting, through
// its open transaction, each pin's head without its recording. The reference runs the same frame
// but reads the pins from their whole records: every pin's record decoded whole, recording
// included, twice (once for the take authors, once to paint), and every take decoded whole with
// its note.
// The two alternate run by run, each side first in turn; medians with their spread.
// The take badge measures its own text as the pin is painted, on both sides alike, where the
// layers' inputs once carried the measured size.
#include <fmt/format.h>

#include <cstdio>

#include "bench/canvas_overlays/canvas_overlays_scene.hpp"
#include "bench/support/headless_gui.hpp"
#include "bench/support/measure.hpp"
#include "client/src/canvas/overlays/comment_window.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/theme/draw.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"

namespace {

using namespace canvas_overlays_bench;

// One frame; `whole_pins` decodes every pin twice the way the reference does.
std::size_t frame(Scene& s, bench::HeadlessGui& gui, bool whole_pins) {
  std::size_t shapes = 0;
  gui.frame([&] {
    std::vector<model::CommentData> window;
    s.comments.open_window = [&](const model::CommentData& c, theme::Vec2 at, overlays::ActionSlots*) {
      overlays::CommentWindowFacts f;
      f.comment = &c;
      f.own = true;
      overlays::show_comment_window(at, f);
    };
    overlays::PageLayers layers;
    layers.comments = &s.comments;
    const overlays::TakeViewer viewer{"ana", shared::audio_echo::TakeRole::Guest};
    if (!whole_pins) layers.pins = viewer;
    layers.tapes = [&](std::uint16_t) {
      overlays::TapeLayerInput t;
      t.tapes = s.tapes;
      t.hover = theme::Vec2{0.12f, 0.14f};
      t.has_hidden_notes = [](const auto&) { return true; };
      return t;
    };
    layers.flashes = &s.flashes;
    layers.beacons = s.beacons;
    paint::MarkupInput in = page(s);
    overlays::install_page_layers(in, layers);
    if (whole_pins) install_whole_pins_reference(in, viewer);
    shapes = paint::paint_page_markups(in).shapes.size();
  });
  return shapes;
}

}  // namespace

int main() {
  Scene s;
  fill(s);
  bench::HeadlessGui gui(theme::AppTheme::SonataGold, {1280, 800}, {400, 300});
  const std::size_t a = frame(s, gui, false), b = frame(s, gui, true);
  if (a != b) std::fprintf(stderr, "the two sides painted %zu and %zu shapes\n", a, b);
  constexpr int kRuns = 300;
  bench::Paired p;
  for (int i = 0; i < kRuns; ++i) {
    const bool ours_first = i % 2 == 0;
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool run_ours = (side == 0) == ours_first;
      const double t0 = bench::thread_cpu_ms();
      frame(s, gui, !run_ours);
      (run_ours ? ours : ref) = bench::thread_cpu_ms() - t0;
    }
    p.add(ours, ref);
  }
  std::printf("board frame with overlays (%zu shapes), %d alternating runs, thread CPU ms: %s\n", a, kRuns,
              bench::show(bench::spread(p.ours), 3).c_str());
  std::printf("same frame decoding the pins whole twice: %s\n", bench::show(bench::spread(p.ref), 3).c_str());
  std::printf("ratio ours/reference: %s (goal: ours under 2 ms)\n", bench::show(p.ratio(), 3).c_str());
  return 0;
}
