// The program's peak memory scrolling a 200-page score from its first page to its last, against
// the same program showing a score of one page (the first page of the long one) given the same
// keys. Both are the real program in a real window (an X display; without one the bench starts
// itself again under xvfb-run), pinned with taskset to the processor the bench starts on, the
// side that goes first changing from run to run. The peak is the kernel's high-water mark of the
// program's resident memory (VmHWM), read just before it is told to quit; with software OpenGL the
// page textures are in that memory too.
//
// The 200-page score is made here, in a temporary folder, by qpdf: the twenty-page fixture ten
// times over; the one-page score is its first page.
//
// Usage: tessaline_bench_memory [runs] [program]   (program: the tessaline executable)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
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

constexpr int kSteps = 200;

// One run: the program opens `pdf`, is given a next-page key 200 times (the long score is then
// at its last page) and quits once the last page had time to be drawn; its peak memory, or
// nothing when the window never came.
std::optional<double> one_run(const std::string& program, const std::string& pdf, int cpu, const fs::path& home) {
  fs::remove_all(home);
  fs::create_directories(home);
  const std::vector<std::string> env = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "XDG_DATA_HOME=" + (home / "data").string(),
                                        "XDG_CACHE_HOME=" + (home / "cache").string()};
  const pid_t pid = bench::start({"taskset", "-c", std::to_string(cpu), program, pdf}, env);
  const std::optional<std::string> window = bench::window_of(pid);
  std::optional<double> peak;
  if (window) {
    bench::run({"xdotool", "windowfocus", "--sync", *window});
    std::this_thread::sleep_for(1500ms);  // the first page drawn
    std::vector<std::string> keys = {"xdotool", "key", "--clearmodifiers", "--delay", "40"};
    for (int i = 0; i < kSteps; ++i) keys.push_back("ctrl+Right");
    bench::run(keys);
    std::this_thread::sleep_for(1500ms);  // the last pages drawn
    peak = peak_mb(pid);
  }
  bench::end(pid);
  return peak;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) return bench::again_under_xvfb(argc, argv);
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
  const std::string program =
      argc > 2 ? std::string(argv[2]) : (fs::path(TESSALINE_BINARY_DIR) / "client" / "tessaline").string();
  const int cpu = ::sched_getcpu();
  std::string t = (fs::temp_directory_path() / "tessaline-memory-XXXXXX").string();
  if (!::mkdtemp(t.data())) return 1;
  const fs::path dir = t;
  const std::string part = std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/pdf/score-20.pdf";
  const std::string long_doc = (dir / "two-hundred-pages.pdf").string();
  const std::string one_page = (dir / "one-page.pdf").string();
  std::vector<std::string> cat = {"qpdf", "--empty", "--pages"};
  for (int i = 0; i < 10; ++i) cat.push_back(part);
  cat.push_back("--");
  cat.push_back(long_doc);
  if (!bench::run(cat) || !bench::run({"qpdf", "--empty", "--pages", part, "1", "--", one_page})) {
    std::fprintf(stderr, "qpdf could not make the scores\n");
    return 1;
  }
  fmt::print("{} runs a side, alternating, each pinned to processor {} with taskset; {} next-page keys\n", runs, cpu,
             kSteps);
  fmt::print("peak resident memory (VmHWM), median [lowest-highest]; ratio = 200 pages / one page per run\n");
  bench::Paired p;
  int failed = 0;
  for (int i = 0; i < runs; ++i) {
    std::optional<double> ours, ref;
    bench::in_turn(
        i, [&] { ours = one_run(program, long_doc, cpu, dir / "home"); },
        [&] { ref = one_run(program, one_page, cpu, dir / "home"); });
    if (ours && ref)
      p.add(*ours, *ref);
    else
      ++failed;
  }
  fs::remove_all(dir);
  if (p.ours.empty()) {
    std::fprintf(stderr, "the program's window never came\n");
    return 1;
  }
  fmt::print("  {:<34} {:>24}\n", "200 pages scrolled end to end", bench::show(bench::spread(p.ours), 1) + " MB");
  fmt::print("  {:<34} {:>24}\n", "one page", bench::show(bench::spread(p.ref), 1) + " MB");
  fmt::print("  {:<34} {:>24}\n", "ratio", bench::show(p.ratio()));
  if (failed) fmt::print("  ({} runs left out: a window never came)\n", failed);
  return 0;
}
