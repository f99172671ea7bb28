#pragma once
// The notation tools bench's figures, each in a file of its own: the board frame of the
// tools' marks (notation_tools_board.cpp) and the open palette (notation_tools_palette.cpp). Each
// prints its lines and returns the sum its work left, so that the work cannot be dropped.
#include <ctime>

namespace notation_tools_bench {

inline double thread_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double board_figure(int runs);
double palette_figures(int runs);

}  // namespace notation_tools_bench
