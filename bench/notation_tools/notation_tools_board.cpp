// The notation tools bench's board frame of the tools' marks (see notation_tools_bench.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/notation_tools/notation_tools_figures.hpp"
#include "bench/support/measure.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/notation_tools/staff_tool.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/metric_ruler/beams.hpp"

namespace notation_tools_bench {

namespace {

namespace nt = client::notation_tools;
namespace mt = shared::masking_tape;
namespace mr = shared::metric_ruler;
namespace sb = shared::staff_bar;
namespace crdt = platform::crdt;

struct Board {
  crdt::Doc doc;
  client::sidecar::SidecarState state;
  mt::FlashTracker tracker;
  nt::TapeContext tapes{doc, state, tracker, "ana"};
  nt::RulerArming armed;
  std::optional<std::string> last, closed;
  nt::RulerContext rulers{doc, state, "ana", armed, last, closed};
  nt::StaffState staff;
  std::optional<client::tools::SelectedItem> selection;
  nt::StaffContext staves{doc, state, "ana", staff, selection};
  std::uint64_t clock = 0;
  int ids = 0;

  Board() {
    tapes.clock_ms = [this] { return clock; };
    const auto id = [this] { return fmt::format("{:04}", ++ids); };
    tapes.new_id = id;
    rulers.new_id = id;
    staves.new_id = id;
    for (int i = 0; i < 50; ++i) {
      const float y = 0.02f * static_cast<float>(i % 45);
      nt::place_masking_tape(tapes, 0, nt::Vec2{0.3f + 0.01f * (i % 7), y + 0.015f}, {0.1f, y}, 600, 800);
    }
    tapes.armed.flash_ms = 2000;
    std::vector<mt::MaskingTapeData> all;
    {
      auto txn = doc.transact();
      all = nt::tapes_on_page(doc, *txn, 0);
    }
    for (const auto& t : all) nt::mask_cover(tapes, t.id, 0);  // seen once, as the painter does
    nt::flash_masking_tape(tapes, all.front().id, 2000);
    armed.custom = true;
    armed.config.num_beats = 4;
    armed.config.subdivision = mr::RulerSubdivision::Sixteenth;
    for (int i = 0; i < 20; ++i) {
      nt::place_metric_ruler(rulers, 0, mr::RulerPoint{0.9f, 0.0f}, {0.1f, 0.04f * static_cast<float>(i + 1)}, 600);
      for (auto v : {mr::NoteValue::Eighth, mr::NoteValue::Eighth, mr::NoteValue::Sixteenth, mr::NoteValue::Sixteenth,
                     mr::NoteValue::Eighth, mr::NoteValue::Quarter, mr::NoteValue::Quarter})
        nt::edit_metric_ruler_rhythm(rulers, mr::Rail::Top, nt::rhythm_edit::Place{{v, false, {}, false}});
    }
    for (int i = 0; i < 30; ++i) {
      const auto sid = nt::place_staff(staves, 0, std::nullopt, 60, 20.0f + 25.0f * static_cast<float>(i), 600, 800);
      auto bar = *nt::stored_staff(staves, sid);
      for (std::int8_t s = 0; s < 6; ++s) bar.events.push_back(staff.armed.event(static_cast<std::int8_t>(s * 2)));
      nt::write_staff(staves, bar);
    }
  }
};

// What the frame lays out, summed so the work cannot be dropped.
double frame_from_document(Board& b) {
  double sink = 0;
  auto txn = b.doc.transact();
  for (const auto& t : nt::tapes_on_page(b.doc, *txn, 0)) {
    const auto cover = nt::mask_cover(b.tapes, t.id, b.clock);
    const auto r = t.rect();
    sink += mt::layout_unveiling(t.style, {r[0] * 600, r[1] * 800, (r[2] - r[0]) * 600, (r[3] - r[1]) * 800}, false,
                                 cover.opacity, cover.progress)
                .size();
  }
  if (const auto map = b.doc.get_map("metric_rulers_map"))
    for (const auto& key : map->keys(*txn)) {
      const auto ruler = client::tools::read_record<mr::MetricRulerData>(b.doc, *txn, "metric_rulers_map", key);
      const auto rhythm = nt::rhythm_in(b.doc, *txn, key);
      const auto beams = nt::beams_in(b.doc, *txn, key);
      if (ruler && rhythm)
        sink += shared::metric_ruler_beams::beamed_layout(ruler->config, *rhythm, beams.value_or(mr::BeamOverrides{}),
                                                          480, ruler->size)
                    .lines.size();
    }
  if (const auto map = b.doc.get_map("staff_bars_map"))
    for (const auto& key : map->keys(*txn))
      if (const auto bar = client::tools::read_record<sb::StaffBarData>(b.doc, *txn, "staff_bars_map", key))
        sink += sb::layout(*bar).glyphs.size();
  return sink;
}

struct Decoded {
  std::vector<mt::MaskingTapeData> tapes;
  std::vector<mt::MaskStateData> states;
  std::vector<std::pair<mr::MetricRulerData, mr::CustomRhythm>> rulers;
  std::vector<sb::StaffBarData> bars;
};

Decoded decode_once(Board& b) {
  Decoded d;
  auto txn = b.doc.transact();
  d.tapes = nt::tapes_on_page(b.doc, *txn, 0);
  for (const auto& t : d.tapes) d.states.push_back(nt::read_state(b.doc, *txn, t.id));
  for (const auto& [id, r] : b.state.metric_rulers) d.rulers.emplace_back(r, b.state.metric_ruler_rhythms.at(id));
  for (const auto& [id, s] : b.state.staff_bars) d.bars.push_back(s);
  return d;
}

double frame_from_records(Board& b, const Decoded& d) {
  double sink = 0;
  for (std::size_t i = 0; i < d.tapes.size(); ++i) {
    const auto& t = d.tapes[i];
    const auto cover = mt::cover(d.states[i], b.tracker.flash(t.id, b.clock), b.tracker.unveil(t.id, b.clock));
    const auto r = t.rect();
    sink += mt::layout_unveiling(t.style, {r[0] * 600, r[1] * 800, (r[2] - r[0]) * 600, (r[3] - r[1]) * 800}, false,
                                 cover.opacity, cover.progress)
                .size();
  }
  for (const auto& [ruler, rhythm] : d.rulers)
    sink += shared::metric_ruler_beams::beamed_layout(ruler.config, rhythm, mr::BeamOverrides{}, 480, ruler.size)
                .lines.size();
  for (const auto& bar : d.bars) sink += sb::layout(bar).glyphs.size();
  return sink;
}

}  // namespace

double board_figure(int runs) {
  Board board;
  const auto decoded = decode_once(board);
  bench::Paired frame;
  double sink = 0;
  for (int i = 0; i < runs; ++i) {
    board.clock = 100 + static_cast<std::uint64_t>(i) * 16 % 1800;  // inside the flash
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool ours_first = i % 2 == 0;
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
