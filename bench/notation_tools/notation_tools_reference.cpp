// The notation tools bench's reference: the board's records decoded once, then laid out each
// frame (see notation_tools_bench.cpp).
#include "bench/notation_tools/notation_tools_board.hpp"
#include "client/src/tools/placement.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/metric_ruler/beams.hpp"

namespace notation_tools_bench {

namespace mr = shared::metric_ruler;
namespace sb = shared::staff_bar;

Decoded decode_once(Board& b) {
  Decoded d;
  auto txn = b.doc.transact();
  d.tapes = client::tools::tapes_on_page(*txn, 0);
  // One state for each tape, in the same order: frame_from_records pairs the two lists by index.
  for (const auto& t : d.tapes) d.states.push_back(nt::read_state(*txn, t.id));
  // Rulers and bars come from the sidecar state, not from the transaction. A ruler without a
  // rhythm there makes at() throw, so the scene has to give each one a rhythm first.
  for (const auto& [id, r] : b.state.metric_rulers) d.rulers.emplace_back(r, b.state.metric_ruler_rhythms.at(id));
  for (const auto& [id, s] : b.state.staff_bars) d.bars.push_back(s);
  return d;
}

double frame_from_records(Board& b, const Decoded& d) {
  double sink = 0;
  for (std::size_t i = 0; i < d.tapes.size(); ++i) {
    const auto& t = d.tapes[i];
    // Flash and unveiling depend on the clock, so they are worked out anew each frame; only the
    // stored state was decoded beforehand.
    const auto cover = mt::cover(d.states[i], b.tracker.flash(t.id, b.clock), b.tracker.unveil(t.id, b.clock));
    const auto r = t.rect();
    sink += mt::layout_unveiling(t.style, {r[0] * 600, r[1] * 800, (r[2] - r[0]) * 600, (r[3] - r[1]) * 800}, false,
                                 cover.opacity, cover.progress)
                .size();
  }
  for (const auto& [ruler, rhythm] : d.rulers)
    sink += shared::metric_ruler_beams::beamed_layout(ruler.config, rhythm, mr::BeamOverrides{}, 480, ruler.size)
                .lines.size();
  // Bars are laid out with the same call as on the document side, so the glyph counts can be
  // compared.
  for (const auto& bar : d.bars) sink += sb::layout::layout(bar).glyphs.size();
  return sink;
}

}  // namespace notation_tools_bench
