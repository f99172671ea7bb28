// The program's peak memory scrolling a long score (200 and 1,000 pages by default) from its first
// page to its last, against the same program showing a score of one page (the first page of the
// long one) given the same keys. Both are the real program in a real window (an X display; without one the bench starts
// itself again under xvfb-run), pinned with taskset to the processor the bench starts on, the
// side that goes first changing from run to run. The peak is the kernel's high-water mark of the
// program's resident memory (VmHWM), read just before it is told to quit, once the score's reading
// and the playback worked out from it are over; with software OpenGL the page textures are in that
// memory too.
//
// Both sides start warm, from a copy of one home folder that a start before the runs filled (the
// font atlases, the settings): a side that builds its caches in the run it is measured in would
// weigh that building, not the score.
//
// The long scores are of distinct pages, like a user's: the first pages of a score whose every page
// is printed on its own, by different engravings sharing no object (bench/support/distinct_score.py
// makes one of as many pages as the longest count asks, unless one is named); the one-page score is
// its first page. A score of one page repeated would let the PDF reader share every page's objects
// and hide what a long score costs.
//
// Two builds of the program can be weighed in one run: given a comma-separated list of programs,
// every round measures each of them (both sides), the program that goes first changing from round
// to round, so that a slow drift of the machine weighs on all alike.
//
// Usage: tessaline_bench_memory [runs] [program[,program...]] [page counts, default 200,1000] [score.pdf]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "bench/support/repeated_pages.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The peak resident memory of a live process, in megabytes.
double peak_mb(pid_t pid) {
  std::ifstream in(fmt::format("/proc/{}/status", pid));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// Whether a thread of the process has one of these names (the names the program gives its
// workers).
bool has_thread_named(pid_t pid, std::span<const std::string_view> names) {
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(fmt::format("/proc/{}/task", pid), ec)) {
    std::ifstream in(task.path() / "comm");
    std::string name;
    std::getline(in, name);
    if (std::find(names.begin(), names.end(), name) != names.end()) return true;
  }
  return false;
}

// Waits until the score's reading and the playback worked out from it are over and the program
// has been quiet since; false when they are not within five minutes. Both run on threads of their
// own below the window's priority: on a processor other work shares, the program can use almost
// nothing for a while as they wait their turn, so quiet alone does not say they are over. The
// playback's thread starts only once the window has taken the reading, hence a second look after
// a quiet spell.
bool workers_over(pid_t pid) {
  static constexpr std::array<std::string_view, 2> kWorkers = {"hidden-bars", "play-prepare"};
  for (const auto give_up = std::chrono::steady_clock::now() + 300s; std::chrono::steady_clock::now() < give_up;) {
    bench::wait_until_quiet(pid);
    if (has_thread_named(pid, kWorkers)) continue;
    bench::wait_until_quiet(pid);
    if (!has_thread_named(pid, kWorkers)) return true;
  }
  return false;
}

// One run: the program opens `pdf` in a copy of the warm home `warm`, is given a next-page key
// `steps` times (a long score is then at its last page) and quits once the last page had time to
// be drawn; its peak memory, or nothing when the window never came or the reading did not end.
std::optional<double> one_run(const std::string& program, const std::string& pdf, int steps, int cpu,
                              const fs::path& warm, const fs::path& home) {
  const std::vector<std::string> env = bench::fresh_home(warm, home);
  const pid_t pid = bench::start({"taskset", "-c", std::to_string(cpu), program, pdf}, env);
  const std::optional<std::string> window = bench::window_of(pid);
  std::optional<double> peak;
  if (window) {
    bench::run({"xdotool", "windowfocus", "--sync", *window});
    std::this_thread::sleep_for(1500ms);  // the first page drawn
    // Keys 40 ms apart, 10 beyond 200 pages: a thousand keys would otherwise take 40 s a run.
    std::vector<std::string> keys = {"xdotool", "key", "--clearmodifiers", "--delay", steps > 200 ? "10" : "40"};
    for (int i = 0; i < steps; ++i) keys.push_back("ctrl+Right");
    if (steps > 0) bench::run(keys);
    std::this_thread::sleep_for(1500ms);  // the last pages drawn
    // The peak counts the score's whole reading and the playback worked out from it, which run
    // behind the pages: both must be over.
    if (workers_over(pid)) peak = peak_mb(pid);
  }
  bench::end(pid);
  return peak;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) return bench::again_under_xvfb(argc, argv);
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
  std::vector<std::string> programs;
  {
    const std::string list =
        argc > 2 ? std::string(argv[2]) : (fs::path(TESSALINE_BINARY_DIR) / "client" / "tessaline").string();
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t comma = std::min(list.find(',', at), list.size());
      if (comma > at) programs.push_back(list.substr(at, comma - at));
      at = comma + 1;
    }
    if (programs.empty()) return 1;
  }
  const std::vector<int> counts = bench::page_counts(argc > 3 ? argv[3] : nullptr, "200,1000", 2);
  const int cpu = ::sched_getcpu();
  std::string t = (fs::temp_directory_path() / "tessaline-memory-XXXXXX").string();
  if (!::mkdtemp(t.data())) return 1;
  const fs::path dir = t;
  const std::vector<uint8_t> source_bytes = bench_support::distinct_pages(
      argc > 4 ? std::string(argv[4]) : std::string(), *std::max_element(counts.begin(), counts.end()), dir,
      TESSALINE_SOURCE_DIR);
  if (source_bytes.empty()) return 1;
  const std::string one_page = (dir / "one-page.pdf").string();
  write_file(one_page, bench_support::pages_to_count(source_bytes, 1));
  // The warm homes, one a program (a build keys its font caches by itself, so one home would leave
  // the other builds their atlases to make in every run): one start of the one-page score fills each.
  std::vector<fs::path> warm;
  for (std::size_t k = 0; k < programs.size(); ++k) {
    warm.push_back(dir / fmt::format("warm-{}", k));
    if (!one_run(programs[k], one_page, 0, cpu, {}, warm.back())) {
      std::fprintf(stderr, "the program's window never came\n");
      return 1;
    }
  }
  fmt::print("{} runs a side, alternating, each pinned to processor {} with taskset, each from a copy of its program's "
             "warm home; as many next-page keys as the long score has pages after its first\n",
             runs, cpu);
  fmt::print("peak resident memory (VmHWM), median [lowest-highest]; ratio = long score / one page per run\n");
  for (const int pages : counts) {
    const std::string long_doc = (dir / fmt::format("score-{}.pdf", pages)).string();
    write_file(long_doc, bench_support::pages_to_count(source_bytes, pages));
    const int steps = pages - 1;
    std::vector<bench::Paired> paired(programs.size());
    std::vector<int> failed(programs.size(), 0);
    for (int i = 0; i < runs; ++i) {
      for (std::size_t k = 0; k < programs.size(); ++k) {
        const std::size_t which = (k + std::size_t(i)) % programs.size();
        const std::string& program = programs[which];
        std::optional<double> ours, ref;
        bench::in_turn(
            i, [&] { ours = one_run(program, long_doc, steps, cpu, warm[which], dir / "home"); },
            [&] { ref = one_run(program, one_page, steps, cpu, warm[which], dir / "home"); });
        if (ours && ref)
          paired[which].add(*ours, *ref);
        else
          ++failed[which];
      }
    }
    for (std::size_t k = 0; k < programs.size(); ++k) {
      const bench::Paired& p = paired[k];
      if (programs.size() > 1) fmt::print("  {}\n", programs[k]);
      if (p.ours.empty()) {
        std::fprintf(stderr, "the program's window never came\n");
        return 1;
      }
      fmt::print("  {:<34} {:>24}\n", fmt::format("{} pages scrolled end to end", pages),
                 bench::show(bench::spread(p.ours), 1) + " MB");
      fmt::print("  {:<34} {:>24}\n", "one page", bench::show(bench::spread(p.ref), 1) + " MB");
      fmt::print("  {:<34} {:>24}\n", "ratio", bench::show(p.ratio()));
      std::string each;
      for (std::size_t r = 0; r < p.ours.size(); ++r)
        each += fmt::format("{}{:.1f}/{:.1f}", r ? ", " : "", p.ours[r], p.ref[r]);
      fmt::print("  {:<34} {}\n", "run by run (MB)", each);
      if (failed[k]) fmt::print("  ({} runs left out: a window never came, or the reading did not end)\n", failed[k]);
    }
  }
  fs::remove_all(dir);
  return 0;
}
