#include "shared/src/score_transpose/chords.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "score_reader/src/staff_marks/harmony.hpp"

namespace shared::score_transpose {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string shown_chord_name(std::string name) {
  replace_all(name, "b", "\u266D");
  replace_all(name, "#", "\u266F");
  return name;
}

void chord_symbols(const score_reader::notation::PageNotation& reading, const PagePrint& print,
                   const std::vector<MovedBar>& moved, TransposedPage& page) {
  if (reading.chords.empty() || moved.empty()) return;
  for (const auto& symbol : reading.chords) {
    // 1. The moved bar the symbol stands in.
    const MovedBar* bar = nullptr;
    for (const MovedBar& b : moved) {
      const auto& m = reading.measures[b.index];
      if (m.staff == symbol.staff && m.x0 - 0.0001f <= symbol.x && symbol.x < m.x1) {
        bar = &b;
        break;
      }
    }
    if (!bar) continue;
    // 2. Its name in the new key.
    const std::string name =
        shown_chord_name(score_reader::harmony::name(bar->transposer.chord(symbol.chord)));
    // 3-5. The printed text: the run that starts at the symbol and the runs close after it.
    std::vector<const score_reader::primitives::TextRun*> runs;
    for (const auto& run : print.text_runs)
      if (run.right > symbol.x && std::fabs(run.bottom - symbol.y) <= 0.35f * std::max(run.size, 1e-6f))
        runs.push_back(&run);
    std::stable_sort(runs.begin(), runs.end(),
                     [](const auto* a, const auto* b) { return std::strong_order(a->left, b->left) < 0; });
    const score_reader::primitives::TextRun* starting = nullptr;
    for (const auto* run : runs)
      if (std::fabs(run->left - symbol.x) <= 0.3f * run->size) {
        starting = run;
        break;
      }
    if (!starting) continue;
    const float size = starting->size;
    float right = starting->right, top = starting->top;
    // A suffix raised off the line (a superscript seventh) still belongs to the printed text when
    // it stands beside the root, overlapping its height; left on the page it would show beside
    // the new name.
    for (const auto& run : print.text_runs)
      if (run.right > symbol.x && run.bottom > starting->top && run.top < starting->bottom &&
          std::find(runs.begin(), runs.end(), &run) == runs.end())
        runs.push_back(&run);
    std::stable_sort(runs.begin(), runs.end(),
                     [](const auto* a, const auto* b) { return std::strong_order(a->left, b->left) < 0; });
    for (const auto* run : runs) {
      if (run->left < starting->left || run == starting) continue;
      if (run->left - right > 0.6f * size) break;
      right = std::max(right, run->right);
      top = std::min(top, run->top);
    }
    // 6. White over the print, the new name on top, on the printed name's baseline: a run's box
    // reaches 0.2 of its size below the baseline, and the symbol's y is the box's bottom.
    page.whiteouts.push_back({symbol.x - 0.05f * size, std::min(top, symbol.y - size) - 0.05f * size,
                              right + 0.15f * size, symbol.y + 0.3f * size});
    page.texts.push_back({name, symbol.x, symbol.y - 0.2f * size, size});
  }
}

}  // namespace shared::score_transpose
