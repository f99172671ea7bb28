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
    const score_reader::primitives::TextRun* raised = nullptr;
    for (const auto* run : runs) {
      if (run->left < starting->left || run == starting) continue;
      if (run->left - right > 0.6f * size) break;
      right = std::max(right, run->right);
      top = std::min(top, run->top);
      // A smaller suffix set above the line right after the root: the printed superscript.
      if (!raised && run->size < 0.9f * size && starting->bottom - run->bottom > 0.3f * size) raised = run;
    }
    // 6. White over the print, the new name on top, on the printed name's baseline: a run's box
    // reaches 0.2 of its size below the baseline, and the symbol's y is the box's bottom.
    page.whiteouts.push_back({symbol.x - 0.05f * size, std::min(top, symbol.y - size) - 0.05f * size,
                              right + 0.15f * size, symbol.y + 0.3f * size});
    // The new name keeps a printed superscript raised and small (D\u2077 becomes E\u2077, not E7): the
    // part of the name the raised text printed goes where it stood, after a root as wide as the
    // printed one for each of its characters.
    if (raised && !raised->text.empty() && name.size() > raised->text.size() && name.ends_with(raised->text)) {
      const std::string head = name.substr(0, name.size() - raised->text.size());
      const auto chars = [](std::string_view t) {
        return std::count_if(t.begin(), t.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
      };
      const float per_char = (raised->left - starting->left) / float(std::max<std::ptrdiff_t>(chars(starting->text), 1));
      page.texts.push_back({head, symbol.x, symbol.y - 0.2f * size, size});
      page.texts.push_back({raised->text, symbol.x + per_char * float(chars(head)),
                            raised->bottom - 0.2f * raised->size, raised->size});
      continue;
    }
    page.texts.push_back({name, symbol.x, symbol.y - 0.2f * size, size});
  }
}

}  // namespace shared::score_transpose
