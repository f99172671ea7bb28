// A board frame of the notation tools' marks on one page, in thread CPU time: 50 masking tapes
// (one flashing), 20 metric rulers with custom rhythms and beams, 30 staff bars. Ours reads every
// record and live state from the collaborative document as the painter does each frame; the
// reference lays out the same records, decoded once beforehand, so the difference is what reading
// the document costs. The two alternate run by run. Then the open notation palette: its layout
// and every cell's symbol fitted, against the layout alone; and the palette's window drawn in a
// toolkit context without a window (the music and text fonts, ink-fitted symbols, hover and
// tooltip), against the same cells drawn as the toolkit's plain labelled buttons in the same
// window and scroll area. Usage: tessaline_bench_notation_tools [runs]
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/support/headless_gui.hpp"
#include "bench/support/measure.hpp"
#include "client/src/notation_tools/palette_window.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/notation_tools/notation_palette_tool.hpp"
#include "client/src/notation_tools/staff_tool.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/metric_ruler/beams.hpp"
#include "shared/src/notation_palette/palette_layout.hpp"

namespace {

namespace nt = client::notation_tools;
namespace mt = shared::masking_tape;
namespace mr = shared::metric_ruler;
namespace sb = shared::staff_bar;
namespace crdt = platform::crdt;

double thread_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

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

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 300;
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

  // The palette: a measurer of fixed cost stands in for the fonts.
  const nt::InkMeasure ink = [](shared::notation_stamp::NotationSymbol s, float size) {
    return std::array<float, 2>{0.55f * size * static_cast<float>(shared::notation_stamp::glyph(s).size()), size};
  };
  std::vector<shared::notation_stamp::NotationSymbol> recent = {shared::notation_stamp::NotationSymbol::Fermata};
  bench::Paired palette;
  for (int i = 0; i < runs; ++i) {
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool run_ours = (side == 0) == (i % 2 == 0);
      const double t = thread_ms();
      const auto l = shared::notation_palette::layout({0, 0}, {1280, 800}, {}, recent, {400, 300});
      if (run_ours)
        for (const auto& c : l.cells) sink += nt::cell_symbol_size(c.rect, c.symbol, ink);
      sink += static_cast<double>(l.cells.size());
      (run_ours ? ours : ref) = thread_ms() - t;
    }
    palette.add(ours, ref);
  }
  fmt::print("open palette, thread CPU ms, {} alternating runs\n", runs);
  fmt::print("  layout and fitted cells: {}\n", bench::show(bench::spread(palette.ours), 4));
  fmt::print("  layout alone: {}\n", bench::show(bench::spread(palette.ref), 4));

  // The palette's window, drawn frame after frame with the pointer over a cell.
  {
    bench::HeadlessGui gui(client::theme::AppTheme::SonataGold, {1280, 800}, {420, 330});
    const auto layout =
        shared::notation_palette::layout({0, 0}, {1280, 800}, nt::palette_metrics(), recent, {400, 300});
    const nt::PaletteColors colors = nt::palette_colors(client::theme::AppTheme::SonataGold);
    auto drawn = [&] {
      const nt::PaletteResponse r = nt::show_palette(layout, shared::notation_stamp::NotationSymbol::Fermata, colors);
      sink += static_cast<double>(r.cells.size());
    };
    // The reference: one window with a scroll area of the same size, each cell a plain button
    // labelled with its symbol's glyph in the toolkit's default font.
    auto plain = [&] {
      ImGui::SetNextWindowPos({layout.origin[0], layout.origin[1]});
      ImGui::SetNextWindowSize({layout.size[0], layout.size[1]});
      if (ImGui::Begin("##plain palette", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::SetCursorScreenPos({layout.origin[0], layout.content_origin[1]});
        if (ImGui::BeginChild("scroll", {layout.size[0], std::max(layout.view_size[1], 1.0f)})) {
          const ImVec2 top = ImGui::GetCursorScreenPos();
          for (const auto& c : layout.cells) {
            ImGui::SetCursorScreenPos({top.x + 12 + c.rect[0], top.y + c.rect[1]});
            const std::string label = fmt::format("{}##cell{}", shared::notation_stamp::glyph(c.symbol), c.recent ? 1 : 0);
            if (ImGui::Button(label.c_str(), {c.rect[2], c.rect[3]})) sink += 1;
          }
        }
        ImGui::EndChild();
      }
      ImGui::End();
    };
    for (int i = 0; i < 20; ++i) gui.frame([&] { drawn(); plain(); });  // the atlas and windows settle
    bench::Paired window;
    for (int i = 0; i < runs; ++i) {
      double ours = 0, ref = 0;
      for (int side = 0; side < 2; ++side) {
        const bool run_ours = (side == 0) == (i % 2 == 0);
        const double t = bench::thread_cpu_ms();
        gui.frame([&] { run_ours ? drawn() : plain(); });
        (run_ours ? ours : ref) = bench::thread_cpu_ms() - t;
      }
      window.add(ours, ref);
    }
    fmt::print("open palette window, {} cells, thread CPU ms a frame, {} alternating runs\n", layout.cells.size(), runs);
    fmt::print("  the palette's window: {}\n", bench::show(bench::spread(window.ours), 4));
    fmt::print("  plain labelled buttons: {}\n", bench::show(bench::spread(window.ref), 4));
    fmt::print("  ratio: {}\n", bench::show(window.ratio(), 2));
  }
  fmt::print("(sink {})\n", sink > 0 ? 1 : 0);
  return 0;
}
