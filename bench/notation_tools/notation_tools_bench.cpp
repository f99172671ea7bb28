// A board frame of the notation tools' marks on one page, in thread CPU time: 50 masking tapes
// (one flashing), 20 metric rulers with custom rhythms and beams, 30 staff bars. Ours reads every
// record and live state from the collaborative document as the painter does each frame; the
// reference lays out the same records, decoded once beforehand, so the difference is what reading
// the document costs. The two alternate run by run. Then the open notation palette: its layout
// and every cell's symbol fitted, against the layout alone; and the palette's window drawn in a
// toolkit context without a window (the music and text fonts, ink-fitted symbols, hover and
// tooltip), against the same cells drawn as the toolkit's plain labelled buttons in the same
// window and scroll area. Usage: tessaline_bench_notation_tools [runs]
#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "bench/notation_tools/notation_tools_figures.hpp"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 300;
  double sink = notation_tools_bench::board_figure(runs);
  sink += notation_tools_bench::palette_figures(runs);
  fmt::print("(sink {})\n", sink > 0 ? 1 : 0);
  return 0;
}
