// The notation tools bench's open palette: its layout, and its window drawn in a toolkit context
// (see notation_tools_bench.cpp).
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/notation_tools/notation_tools_figures.hpp"
#include "bench/support/headless_gui.hpp"
#include "bench/support/measure.hpp"
#include "client/src/notation_palette/notation_palette.hpp"
#include "shared/src/notation_palette/palette_layout.hpp"

namespace notation_tools_bench {

namespace npal = client::notation_palette;

double palette_figures(int runs) {
  double sink = 0;
  // The palette: a measurer of fixed cost stands in for the fonts.
  const npal::InkMeasure ink = [](shared::notation_stamp::NotationSymbol s, float size) {
    // The width grows with the length of the glyph's string and not with a drawn shape: at size
    // 20, a string of length 3 measures 33 by 20.
    return std::array<float, 2>{0.55f * size * static_cast<float>(shared::notation_stamp::glyph(s).size()), size};
  };
  std::vector<shared::notation_stamp::NotationSymbol> recent = {shared::notation_stamp::NotationSymbol::Fermata};
  bench::Paired palette;
  for (int i = 0; i < runs; ++i) {
    double ours = 0, ref = 0;
    for (int side = 0; side < 2; ++side) {
      const bool run_ours = (side == 0) == (i % 2 == 0);
      const double t = thread_ms();
      // Both sides lay out inside the timed stretch, so the two figures differ by the symbol
      // fitting alone. The metrics are the defaults here, while the window below uses the
      // palette's own.
      const auto l = shared::notation_palette::layout({0, 0}, {1280, 800}, {}, recent, {400, 300});
      if (run_ours)
        for (const auto& c : l.cells) sink += npal::cell_symbol_size(c.rect, c.symbol, ink);
      // Counted on both sides, so that the reference's layout has a use too.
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
    // Laid out once, outside the timed frames: the window figures hold drawing and no layout, and
    // both sides draw these same cells.
    const auto layout =
        shared::notation_palette::layout({0, 0}, {1280, 800}, npal::palette_metrics(), recent, {400, 300});
    auto drawn = [&] {
      const npal::PaletteResponse r =
          npal::show(ImGui::GetCurrentContext(), layout, shared::notation_stamp::NotationSymbol::Fermata);
      sink += static_cast<double>(r.cells.size());
    };
    // The reference: one window with a scroll area of the same size, each cell a plain button
    // labelled with its symbol's glyph in the toolkit's default font.
    auto plain = [&] {
      ImGui::SetNextWindowPos({layout.origin[0], layout.origin[1]});
      ImGui::SetNextWindowSize({layout.size[0], layout.size[1]});
      if (ImGui::Begin("##plain palette", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::SetCursorScreenPos({layout.origin[0], layout.content_origin[1]});
        // The toolkit reads a child height of zero as "fill what is left" and a negative one as a
        // distance from the far edge, so the height is kept at 1 or more.
        if (ImGui::BeginChild("scroll", {layout.size[0], std::max(layout.view_size[1], 1.0f)})) {
          // Taken inside the child, where the cursor already includes the scroll offset; the
          // cells' rects (left, top, width, height) are relative to it. A cell at left 48, top 40
          // is drawn at top.x + 60, top.y + 40.
          const ImVec2 top = ImGui::GetCursorScreenPos();
          for (const auto& c : layout.cells) {
            ImGui::SetCursorScreenPos({top.x + 12 + c.rect[0], top.y + c.rect[1]});
            // The toolkit makes a button's identity from its whole label, including what follows
            // "##". A symbol that stands both among the recent ones and in its usual place would
            // otherwise give two buttons one identity; the suffix 1 or 0 keeps them apart.
            const std::string label =
                fmt::format("{}##cell{}", shared::notation_stamp::glyph(c.symbol), c.recent ? 1 : 0);
            if (ImGui::Button(label.c_str(), {c.rect[2], c.rect[3]})) sink += 1;
          }
        }
        // EndChild, like End below, is called whatever its Begin returned; the toolkit requires
        // the pair even when the contents are skipped.
        ImGui::EndChild();
      }
      ImGui::End();
    };
    // Both windows are submitted in each of these frames, so both exist before timing starts; a
    // timed frame submits only one.
    for (int i = 0; i < 20; ++i)
      gui.frame([&] {
        drawn();
        plain();
      });  // the atlas and windows settle
    bench::Paired window;
    for (int i = 0; i < runs; ++i) {
      double ours = 0, ref = 0;
      for (int side = 0; side < 2; ++side) {
        const bool run_ours = (side == 0) == (i % 2 == 0);
        // The time spans the whole frame, including the toolkit's own work at its start and end.
        // Both sides carry that cost, which draws the ratio nearer to 1 than the drawing alone
        // would give.
        const double t = bench::thread_cpu_ms();
        gui.frame([&] { run_ours ? drawn() : plain(); });
        (run_ours ? ours : ref) = bench::thread_cpu_ms() - t;
      }
      window.add(ours, ref);
    }
    fmt::print("open palette window, {} cells, thread CPU ms a frame, {} alternating runs\n", layout.cells.size(),
               runs);
    fmt::print("  the palette's window: {}\n", bench::show(bench::spread(window.ours), 4));
    fmt::print("  plain labelled buttons: {}\n", bench::show(bench::spread(window.ref), 4));
    fmt::print("  ratio: {}\n", bench::show(window.ratio(), 2));
  }
  return sink;
}

}  // namespace notation_tools_bench
