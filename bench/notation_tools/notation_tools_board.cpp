// The notation tools bench's board frame of the tools' marks (see notation_tools_bench.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/notation_tools/notation_tools_board.hpp"
#include "bench/notation_tools/notation_tools_figures.hpp"
#include "bench/support/measure.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/tools/staff.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/metric_ruler/beams.hpp"

namespace notation_tools_bench {

namespace {

namespace mr = shared::metric_ruler;
namespace sb = shared::staff_bar;

// What the frame lays out, summed so the work cannot be dropped.
double frame_from_document(Board& b) {
  double sink = 0;
  // Built on the first call and kept, so later frames pay only for the check that it exists.
  static const auto seams = client::canvas::paint::MarkupSeams::stand_in();
  for (const auto& on : client::canvas::overlays::tapes_on_page(b.doc, 0, b.tracker, b.clock, seams)) {
    // The rect holds two corners as fractions of the page; the layout wants left, top, width and
    // height on a 600 by 800 page. Corners at 0.1 and 0.3 across give a left of 60 and a width of
    // 120.
    const auto r = on.tape.rect();
    sink += mt::layout_unveiling(on.tape.style, {r[0] * 600, r[1] * 800, (r[2] - r[0]) * 600, (r[3] - r[1]) * 800},
                                 false, on.opacity, on.unveil)
                .size();
  }
  auto txn = b.doc.transact();
  if (const auto map = b.doc.get_map("metric_rulers_map"))
    for (const auto& key : map->keys(*txn)) {
      // A ruler lacking its record or its rhythm is passed over. Missing beams fall back to the
      // empty overrides that the reference passes.
      const auto ruler = client::tools::read_record<mr::MetricRulerData>(b.doc, *txn, "metric_rulers_map", key);
      const auto rhythm = nt::rhythm_in(*txn, key);
      const auto beams = nt::beams_in(*txn, key);
      if (ruler && rhythm)
        sink += shared::metric_ruler_beams::beamed_layout(ruler->config, *rhythm, beams.value_or(mr::BeamOverrides{}),
                                                          480, ruler->size)
                    .lines.size();
    }
  if (const auto map = b.doc.get_map("staff_bars_map"))
    for (const auto& key : map->keys(*txn))
      if (const auto bar = client::tools::read_record<sb::StaffBarData>(b.doc, *txn, "staff_bars_map", key))
        sink += sb::layout::layout(*bar).glyphs.size();
  return sink;
}

}  // namespace

double board_figure(int runs) {
  Board board;
  // Decoded ahead of the loop, so its cost falls in neither side's time.
  const auto decoded = decode_once(board);
  bench::Paired frame;
  double sink = 0;
  for (int i = 0; i < runs; ++i) {
    // Runs from 100 to 1892 and wraps: i = 112 gives 1892, i = 113 gives 108. The flash starts at
    // clock 0 and lasts 2000, so it is under way in every run. Set before the inner loop, so both
    // sides of a pair see the same moment.
    board.clock = 100 + static_cast<std::uint64_t>(i) * 16 % 1800;  // inside the flash
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool ours_first = i % 2 == 0;
      // Run 0 times ours and then the reference, run 1 the reference and then ours, so neither
      // side always finds the caches warmed by the other.
      const bool run_ours = (side == 0) == ours_first;
      const double t = thread_ms();
      sink += run_ours ? frame_from_document(board) : frame_from_records(board, decoded);
      (run_ours ? ours : ref) = thread_ms() - t;
    }
    frame.add(ours, ref);
  }
  fmt::print("board frame (50 tapes, 20 rulers, 30 staff bars), thread CPU ms, {} alternating runs\n", runs);
  fmt::print("  read from the document: {}\n", bench::show(bench::spread(frame.ours), 3));
  fmt::print("  from records decoded once: {}\n", bench::show(bench::spread(frame.ref), 3));
  fmt::print("  ratio: {}\n", bench::show(frame.ratio(), 2));
  return sink;
}

}  // namespace notation_tools_bench
