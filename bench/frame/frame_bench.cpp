// Two figures of the board frame, each ours against a reference doing the same work in the same
// process and state, alternated run by run, printed as medians with their spread:
//  1. The autosave of an unchanged document holding 5,000 strokes (the digest says nothing
//     changed, so nothing is written) against encoding the document's update alone.
//  2. The autosave of a document of 12,000 strokes that gained one (the whole sidecar is written)
//     against encoding the document's update alone.
//  3. One whole board frame, headless, of a 40-page score with 500 strokes on the visible page,
//     in processor time, against an empty frame of the same harness (what the shell costs).
// Usage: tessaline_bench_frame [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include <fmt/format.h>

#include "bench/frame/frame_figures.hpp"

namespace fs = std::filesystem;
using namespace frame_bench;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 41;
  const fs::path dir = fs::temp_directory_path() / fmt::format("tessaline-frame-bench-{}", ::getpid());
  fs::create_directories(dir);
  autosave_figure(runs, dir);
  changed_autosave_figure(runs, dir);
  frame_figure(runs, dir);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
