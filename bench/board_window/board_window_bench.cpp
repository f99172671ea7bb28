// The processor time of following the pointer over a page in a real window: the program showing
// page 1 of a score on its board, against the bare GLFW + OpenGL viewer (the one of
// bench_first_frame) showing the same page as one texture, both on the X display's OpenGL
// (software, under Xvfb). Each side is a fresh process pinned with taskset to the processor the
// bench starts on, the side that goes first changing from run to run. Once its window has shown
// the page and settled, it is given the same pointer moves over the page, each long enough after
// the last that neither side falls behind; the processor time the process used over the moves
// (user and system, from /proc), divided by the moves, is its time a move. The bare viewer answers
// a move with one frame; the program with one, and one more only when that frame changed what the
// window shows (its window shell settles the toolkit's layout that lags a frame), and draws only
// what changed: the ratio is what following the pointer costs each. The wheel is turned over the
// page as many times, a step down and a step up in turn, as far apart: its time a step is what
// scrolling the board costs. The same moves are then made
// with the pen in hand (the key P), whose cursor the program draws at the pointer, so that each
// move draws a part of the window; the bare viewer is given the key too and draws as before. What
// either side spends idle over a second is printed too.
//
// A row is printed for each length of score: the first pages of the score when it holds as many,
// all distinct, else its pages repeated into one file. The program keeps the reading of the whole
// score, and following the pointer must cost no more on a long score than on a one-page one.
//
// With `--strokes N,N,...` the first page holds as many pen strokes, written in the score's sidecar
// before each run (a user's handwriting: strokes of 8 to 40 points, of a few widths and colours,
// spread over the page), a row for each count; the pen then also draws a stroke over the page,
// the button held over the same moves, its time a move printed as well.
//
// Without a display the bench starts itself again under xvfb-run.
// Usage: tessaline_bench_board_window [--strokes N,...] [runs] [moves] [page counts, default 1,50,200,1000]
//        [score.pdf] [program] [reference program]
// (program: another build of the tessaline executable, measured in place of this one; reference
// program: another build measured in place of the bare viewer, the same score and moves given to
// both, so that two builds of the program are compared like with like)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "bench/support/repeated_pages.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kMoveGap = 150ms;

struct Side {
  double per_move = 0;  // ms of processor time a move
  double with_pen = 0;  // the same with the pen in hand
  double drawing = 0;   // the same with the pen's button held: a stroke drawn over the page
  double scrolled = 0;  // ms of processor time a wheel step over the board (down and up in turn)
  double idle = 0;      // ms used over a second without moves
};

// One side: `argv` opens the score, settles, then gets `moves` pointer moves inside its window,
// between two points 12 pixels apart over the page.
std::optional<Side> one_run(const std::vector<std::string>& argv, int moves, int cpu, const fs::path& home, bool draw) {
  const std::vector<std::string> env = bench::fresh_home(home);
  std::vector<std::string> pinned = {"taskset", "-c", std::to_string(cpu)};
  pinned.insert(pinned.end(), argv.begin(), argv.end());
  const pid_t pid = bench::start(pinned, env);
  const std::optional<std::string> window = bench::window_of(pid);
  std::optional<Side> side;
  if (window) {
    std::this_thread::sleep_for(2500ms);  // the page drawn, the whole glyph set built
    // Then until the work an opened score starts in the background (its reading, the glyph set)
    // is over: the moves are to measure following the pointer, not what is still being read.
    bench::wait_until_quiet(pid);
    bench::run({"xdotool", "mousemove", "--window", *window, "300", "300"});
    std::this_thread::sleep_for(500ms);
    std::vector<std::string> steps = {"xdotool"};
    const std::string gap = fmt::format("{:.3f}", std::chrono::duration<double>(kMoveGap).count());
    for (int i = 0; i < moves; ++i) {
      for (const char* s : {"mousemove", "--window", window->c_str()}) steps.emplace_back(s);
      steps.push_back(i % 2 ? "300" : "312");
      steps.push_back("300");
      steps.push_back("sleep");
      steps.push_back(gap);
    }
    Side s;
    double before = bench::process_cpu_ms(pid);
    std::this_thread::sleep_for(1s);
    s.idle = bench::process_cpu_ms(pid) - before;
    before = bench::process_cpu_ms(pid);
    bool moved = bench::run(steps);
    std::this_thread::sleep_for(200ms);  // the last move's frame
    s.per_move = (bench::process_cpu_ms(pid) - before) / moves;
    // The wheel over the page, down a step and up again in turn, as far apart as the moves.
    std::vector<std::string> wheel = {"xdotool"};
    for (int i = 0; i < moves; ++i) {
      for (const char* w : {"click", "--window", window->c_str()}) wheel.emplace_back(w);
      wheel.push_back(i % 2 ? "4" : "5");
      wheel.push_back("sleep");
      wheel.push_back(gap);
    }
    before = bench::process_cpu_ms(pid);
    moved = bench::run(wheel) && moved;
    std::this_thread::sleep_for(200ms);
    s.scrolled = (bench::process_cpu_ms(pid) - before) / moves;
    bench::run({"xdotool", "key", "--window", *window, "p"});
    std::this_thread::sleep_for(500ms);
    before = bench::process_cpu_ms(pid);
    moved = bench::run(steps) && moved;
    std::this_thread::sleep_for(200ms);
    s.with_pen = (bench::process_cpu_ms(pid) - before) / moves;
    if (draw) {
      // The same moves with the button held: the pen draws one stroke through them.
      std::vector<std::string> stroke = {"xdotool", "mousedown", "--window", *window, "1", "sleep", gap};
      stroke.insert(stroke.end(), steps.begin() + 1, steps.end());
      for (const char* u : {"mouseup", "--window", window->c_str(), "1"}) stroke.emplace_back(u);
      before = bench::process_cpu_ms(pid);
      moved = bench::run(stroke) && moved;
      std::this_thread::sleep_for(200ms);
      s.drawing = (bench::process_cpu_ms(pid) - before) / moves;
    }
    if (moved) side = s;
  }
  bench::end(pid);
  return side;
}

std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<uint8_t> out(fs::file_size(p));
  in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size()));
  return out;
}

void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// `count` pen strokes over the score's first page, in its sidecar: as a hand writes them, each of
// 8 to 40 points wandering from a place of its own, mostly thin dark ink, some coloured, a few
// highlighter-wide. The same strokes every time (a fixed seed).
bool write_strokes(const fs::path& score, int count) {
  namespace cs = client::sidecar;
  cs::SidecarState state;
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return float(seed % 1000000) / 1000000.0f;
  };
  const client::model::Color inks[] = {{20, 20, 20, 255}, {200, 30, 40, 255}, {30, 90, 200, 255}, {255, 230, 0, 128}};
  for (int i = 0; i < count; ++i) {
    client::model::StrokeData st;
    st.id = fmt::format("bench-stroke-{:05}", i);
    st.author = "bench";
    st.page_index = 0;
    const int kind = int(next() * 20);
    st.color = inks[kind < 14 ? 0 : kind < 17 ? 1 : kind < 19 ? 2 : 3];
    st.thickness = kind == 19 ? 12.0f : 1.0f + 2.0f * next();
    float x = 0.05f + 0.9f * next(), y = 0.05f + 0.9f * next();
    const int points = 8 + int(next() * 33);
    for (int k = 0; k < points; ++k) {
      st.points.push_back({x, y});
      x = std::clamp(x + 0.004f * (next() - 0.3f), 0.0f, 1.0f);
      y = std::clamp(y + 0.003f * (next() - 0.5f), 0.0f, 1.0f);
    }
    state.strokes[st.id] = st;
  }
  return bool(cs::save_to_disk(state, score));
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) return bench::again_under_xvfb(argc, argv);
  std::vector<int> stroke_counts = {0};
  if (argc > 2 && std::string(argv[1]) == "--strokes") {
    stroke_counts = bench::page_counts(argv[2], "0", 0);
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
  }
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
  const int moves = argc > 2 ? std::max(10, std::atoi(argv[2])) : 40;
  const std::vector<int> counts = bench::page_counts(argc > 3 ? argv[3] : nullptr, "1,50,200,1000");
  const fs::path source = argc > 4 ? fs::path(argv[4]) : fs::path(TESSALINE_BOARD_SCORE);
  const std::string program = argc > 5 ? std::string(argv[5]) : std::string(TESSALINE_PROGRAM);
  const std::optional<std::string> reference = argc > 6 ? std::optional<std::string>(argv[6]) : std::nullopt;
  const std::string ref_name = reference ? "reference build" : "bare viewer (one frame a move)";
  const int cpu = ::sched_getcpu();
  std::string t = (fs::temp_directory_path() / "tessaline-board-window-XXXXXX").string();
  if (!::mkdtemp(t.data())) return 1;
  const fs::path dir = t;
  const std::vector<uint8_t> one = read_file(source);
  fmt::print("{} runs a side, alternating, each pinned to processor {} with taskset; {} pointer moves {} ms apart\n",
             runs, cpu, moves, std::chrono::duration_cast<std::chrono::milliseconds>(kMoveGap).count());
  fmt::print("processor time a move, median [lowest-highest]; ratio = program / bare viewer per run\n");
  bool any = false;
  for (const int pages : counts) {
    for (const int strokes : stroke_counts) {
      const fs::path score = dir / fmt::format("score-{}-{}.pdf", pages, strokes);
      write_file(score, pages == 1                                ? one
                        : bench_support::page_total(one) >= pages ? bench_support::pages_to_count(one, pages)
                                                                  : bench_support::repeated_pages(one, pages));
      const bool draw = strokes > 0;
      // Each run starts from the same strokes (a stroke drawn in the last one is saved beside them).
      auto seeded = [&] {
        if (draw && !write_strokes(score, strokes)) std::fprintf(stderr, "the strokes could not be written\n");
      };
      bench::Paired frame, pen, idle, scroll, drawn;
      int failed = 0;
      for (int i = 0; i < runs; ++i) {
        std::optional<Side> ours, ref;
        bench::in_turn(
            i,
            [&] {
              seeded(), ours = one_run({program, score.string()}, moves, cpu, dir / "home", draw);
            },
            [&] {
              seeded();
              ref = reference
                        ? one_run({*reference, score.string()}, moves, cpu, dir / "home", draw)
                        : one_run({TESSALINE_BARE_VIEWER, "--bare", score.string()}, moves, cpu, dir / "home", draw);
            });
        if (ours && ref) {
          frame.add(ours->per_move, ref->per_move);
          drawn.add(ours->drawing, ref->drawing);
          pen.add(ours->with_pen, ref->with_pen);
          idle.add(ours->idle, ref->idle);
          scroll.add(ours->scrolled, ref->scrolled);
        } else {
          ++failed;
        }
      }
      if (frame.ours.empty()) {
        fs::remove(score);
        fs::remove(client::sidecar::sidecar_path(score));
        continue;
      }
      any = true;
      if (draw)
        fmt::print("{} {}, {} strokes on the first page:\n", pages, pages == 1 ? "page" : "pages", strokes);
      else
        fmt::print("{} {}:\n", pages, pages == 1 ? "page" : "pages");
      fmt::print("  {:<34} {:>24}\n", "Tessaline", bench::show(bench::spread(frame.ours), 2) + " ms");
      fmt::print("  {:<34} {:>24}\n", ref_name, bench::show(bench::spread(frame.ref), 2) + " ms");
      fmt::print("  {:<34} {:>24}\n", "ratio (goal <= 1.0x)", bench::show(frame.ratio()));
      fmt::print("  a wheel step over the page (down and up in turn):\n");
      fmt::print("  {:<34} {:>24}\n", "Tessaline", bench::show(bench::spread(scroll.ours), 2) + " ms");
      fmt::print("  {:<34} {:>24}\n", ref_name, bench::show(bench::spread(scroll.ref), 2) + " ms");
      fmt::print("  {:<34} {:>24}\n", "ratio", bench::show(scroll.ratio()));
      fmt::print("  with the pen in hand (its cursor drawn at the pointer):\n");
      fmt::print("  {:<34} {:>24}\n", "Tessaline", bench::show(bench::spread(pen.ours), 2) + " ms");
      fmt::print("  {:<34} {:>24}\n", ref_name, bench::show(bench::spread(pen.ref), 2) + " ms");
      fmt::print("  {:<34} {:>24}\n", "ratio", bench::show(pen.ratio()));
      fmt::print("  idle over a second: Tessaline {} ms, {} {} ms\n", bench::show(bench::spread(idle.ours), 1),
                 ref_name, bench::show(bench::spread(idle.ref), 1));
      if (draw) {
        fmt::print("  drawing a stroke with the pen (the button held over the moves):\n");
        fmt::print("  {:<34} {:>24}\n", "Tessaline", bench::show(bench::spread(drawn.ours), 2) + " ms");
        fmt::print("  {:<34} {:>24}\n", ref_name, bench::show(bench::spread(drawn.ref), 2) + " ms");
        fmt::print("  {:<34} {:>24}\n", "ratio", bench::show(drawn.ratio()));
      }
      if (failed) fmt::print("  ({} runs left out: a window never came)\n", failed);
      // Each row's score goes once measured (a long score's file is large).
      fs::remove(score);
      fs::remove(client::sidecar::sidecar_path(score));
    }
  }
  fs::remove_all(dir);
  if (!any) {
    std::fprintf(stderr, "a window never came\n");
    return 1;
  }
  return 0;
}
