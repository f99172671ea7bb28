// A room's marks in a real window: the program showing page 1 of a score that holds 36,000 pen
// strokes on that page (as twenty peers writing for three minutes leave it), against the same
// program showing the same page with no marks. Both are the real program on the X display's
// OpenGL (software, under Xvfb), each a fresh process pinned with taskset to the processor the
// bench starts on, the side that goes first changing from run to run.
//
// Input to screen: once the window has shown the page and settled, the pen is taken (the key P)
// and the pointer moved over the page, each move long enough after the last that neither side
// falls behind; every move draws the board again (the pen's cursor follows the pointer). The
// processor time the process used over the moves (user and system, every thread, the software
// renderer's too, from /proc), divided by the moves, is its time a move: pinned to one processor,
// that is the time from the move to the frame on screen. Goal: the marked page within 1.5 times
// the empty one.
//
// Memory a mark: the resident memory (VmRSS) of the settled window holding the marks, less the
// same of a third side holding half of them, divided by the marks between: what each mark held
// costs. Goal: 2 KB a mark at most. (Against the empty page the figure would weigh the memory a
// page of thousands of marks hands back to the system once painted, which the empty page keeps.)
// The marked page less the empty one, a mark, is printed beside it.
//
// The marks are written into the score's sidecar beside a copy of the PDF before the runs: 12
// points a stroke, spread over the page's height and width, authors and colours varied.
//
// Without a display the bench starts itself again under xvfb-run.
// Usage: tessaline_bench_marks_window [runs] [moves] [marks, default 36000] [program] [highlighters]
// (program: another build of the tessaline executable, measured in place of this one;
// highlighters: every n-th stroke a highlighter's, none by default)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "bench/support/room_strokes.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kMoveGap = 200ms;

struct Side {
  double per_move = 0;  // ms of processor time a move, the pen in hand
  double rss_mb = 0;    // resident memory settled, before the moves
};

double rss_mb(pid_t pid) {
  std::ifstream in(fmt::format("/proc/{}/status", pid));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

std::optional<Side> one_run(const std::string& program, const fs::path& score, int moves, int cpu,
                            const fs::path& home) {
  const std::vector<std::string> env = bench::fresh_home(home);
  const pid_t pid = bench::start({"taskset", "-c", std::to_string(cpu), program, score.string()}, env);
  const std::optional<std::string> window = bench::window_of(pid);
  std::optional<Side> side;
  if (window) {
    std::this_thread::sleep_for(2500ms);  // the page drawn, the whole glyph set built
    bench::wait_until_quiet(pid);
    bench::run({"xdotool", "mousemove", "--window", *window, "400", "300"});
    bench::run({"xdotool", "key", "--window", *window, "p"});
    std::this_thread::sleep_for(800ms);
    bench::wait_until_quiet(pid);
    Side s;
    s.rss_mb = rss_mb(pid);
    std::vector<std::string> steps = {"xdotool"};
    const std::string gap = fmt::format("{:.3f}", std::chrono::duration<double>(kMoveGap).count());
    for (int i = 0; i < moves; ++i) {
      for (const char* a : {"mousemove", "--window", window->c_str()}) steps.emplace_back(a);
      steps.push_back(i % 2 ? "400" : "412");
      steps.push_back("300");
      steps.push_back("sleep");
      steps.push_back(gap);
    }
    const double before = bench::process_cpu_ms(pid);
    const bool moved = bench::run(steps);
    std::this_thread::sleep_for(300ms);  // the last move's frame
    s.per_move = (bench::process_cpu_ms(pid) - before) / moves;
    if (moved) side = s;
  }
  bench::end(pid);
  return side;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) return bench::again_under_xvfb(argc, argv);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
  const int moves = argc > 2 ? std::max(10, std::atoi(argv[2])) : 40;
  const std::size_t count = argc > 3 ? std::size_t(std::max(1, std::atoi(argv[3]))) : 36000;
  const std::string program = argc > 4 ? std::string(argv[4]) : std::string(TESSALINE_PROGRAM);
  const int cpu = ::sched_getcpu();
  std::string t = (fs::temp_directory_path() / "tessaline-marks-window-XXXXXX").string();
  if (!::mkdtemp(t.data())) return 1;
  const fs::path dir = t;
  const std::size_t highlighters = argc > 5 ? std::size_t(std::max(0, std::atoi(argv[5]))) : 0;
  const fs::path marked = dir / "marked.pdf", half = dir / "half.pdf", empty = dir / "empty.pdf";
  for (const fs::path& p : {marked, half, empty}) fs::copy_file(TESSALINE_MARKS_SCORE, p);
  for (const auto& [pdf, n] : {std::pair{marked, count}, std::pair{half, count / 2}}) {
    client::sidecar::SidecarState state = bench::room_strokes(n, highlighters);
    if (const auto saved = client::sidecar::save_to_disk(state, pdf); !saved) {
      std::fprintf(stderr, "the marks could not be written beside the score\n");
      return 1;
    }
  }
  fmt::print("{} runs a side, alternating, each pinned to processor {} with taskset; {} pointer moves {} ms apart, "
             "the pen in hand; {}\n",
             runs, cpu, moves, std::chrono::duration_cast<std::chrono::milliseconds>(kMoveGap).count(),
             highlighters ? fmt::format("every {}th stroke a highlighter's", highlighters) : "pen strokes alone");
  bench::Paired move;
  std::vector<double> per_mark, over_empty;
  int failed = 0;
  for (int i = 0; i < runs; ++i) {
    std::optional<Side> ours, ref, halfway;
    bench::in_turn(
        i,
        [&] {
          ours = one_run(program, marked, moves, cpu, dir / "home");
          halfway = one_run(program, half, moves, cpu, dir / "home");
        },
        [&] { ref = one_run(program, empty, moves, cpu, dir / "home"); });
    if (ours && ref && halfway) {
      move.add(ours->per_move, ref->per_move);
      per_mark.push_back((ours->rss_mb - halfway->rss_mb) * 1024.0 / double(count - count / 2));
      over_empty.push_back((ours->rss_mb - ref->rss_mb) * 1024.0 / double(count));
    } else {
      ++failed;
    }
  }
  fs::remove_all(dir);
  if (move.ours.empty()) {
    std::fprintf(stderr, "a window never came\n");
    return 1;
  }
  fmt::print("processor time a move (input to screen on one processor), median [lowest-highest]:\n");
  fmt::print("  {:<36} {:>24}\n", fmt::format("page with {} marks", count), bench::show(bench::spread(move.ours), 2) + " ms");
  fmt::print("  {:<36} {:>24}\n", "same page with none", bench::show(bench::spread(move.ref), 2) + " ms");
  fmt::print("  {:<36} {:>24}\n", "ratio (goal <= 1.5x)", bench::show(move.ratio()));
  fmt::print("resident memory a mark held, median [lowest-highest]:\n");
  fmt::print("  {:<36} {:>24}\n", fmt::format("KB a mark, {} less {} (goal <= 2)", count, count / 2),
             bench::show(bench::spread(per_mark), 2));
  fmt::print("  {:<36} {:>24}\n", fmt::format("KB a mark, {} less none", count), bench::show(bench::spread(over_empty), 2));
  if (failed) fmt::print("  ({} runs left out: a window never came)\n", failed);
  return 0;
}
