// The time from clicking Play in the program's window to the first sound, through one ALSA
// device: alsa-lib's file plugin in front of its null device, writing what is played into a named
// pipe that this bench reads, the first sample that is not silence being the first sound. Sides,
// each a fresh process pinned with taskset to the processor the bench starts on, in turns that
// rotate run by run:
//   - the real program in a real window (an X display; without one the bench starts itself again
//     under xvfb-run) showing a score of distinct pages (1 and 200 by default: the first pages of
//     a score made by bench/support/distinct_score.py, or of the one named), its reading over and
//     the program quiet, then the strip's Play key clicked; the time counts from the click sent
//     (xdotool's start included) to the first sound, which is what the user waits for;
//   - aplay playing a tone from its own start (the time counts its process start).
// Every side starts from a copy of one warm home that names the device in its .asoundrc and holds
// a returning user's settings (a first run's question would stand over the Play key).
// Usage: tessaline_bench_playback_start [runs] [program] [page counts, default 1,200] [score.pdf]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "bench/support/repeated_pages.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

double now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A 16-bit stereo 48 kHz tone, as a WAVE file.
void write_tone(const fs::path& p) {
  const std::uint32_t rate = 48000, frames = rate / 2;
  std::vector<std::int16_t> s(frames * 2);
  for (std::uint32_t i = 0; i < frames; ++i)
    s[2 * i] = s[2 * i + 1] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * (i + 1) / rate));
  std::ofstream out(p, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t bytes = std::uint32_t(s.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(s.data()), std::streamsize(bytes));
}

// Starts `argv` pinned to `cpu` with `home` as its home (whose .asoundrc names the device) and
// its standard output into `out_fd` (or nowhere).
pid_t start(const std::vector<std::string>& argv, int cpu, const fs::path& home, int out_fd) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ::sched_setaffinity(0, sizeof set, &set);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("ALSA_CONFIG_PATH");
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(out_fd >= 0 ? out_fd : null, 1);
    ::dup2(null, 2);
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    ::execvp(a[0], a.data());
    ::_exit(127);
  }
  return pid;
}

// Reads the pipe until a byte that is not silence comes; its time, or none within 10 s.
std::optional<double> first_sound(int fifo, pid_t pid) {
  std::vector<char> buf(1 << 16);
  for (const double give_up = now_ms() + 10000; now_ms() < give_up;) {
    pollfd p{fifo, POLLIN, 0};
    if (::poll(&p, 1, 5) > 0) {
      const ssize_t n = ::read(fifo, buf.data(), buf.size());
      const double at = now_ms();
      for (ssize_t i = 0; i < n; ++i)
        if (buf[std::size_t(i)] != 0) return at;
    }
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
  }
  return std::nullopt;
}

void end(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}


// The strip's Play key, from the window's top right corner: the strip lays its keys out from the
// right edge, Play the fourth key from it.
constexpr int kPlayFromRight = 221, kPlayDown = 15;

struct ProgramRun {
  pid_t pid = -1;
  std::string window;
};

// Starts the program on `pdf` in a copy of the warm home, waits for its window and for its
// reading and other background work to be over, and puts the pointer on the Play key.
std::optional<ProgramRun> ready_program(const std::string& program, const std::string& pdf, int cpu,
                                        const fs::path& warm, const fs::path& home) {
  const std::vector<std::string> env = bench::fresh_home(warm, home);
  ProgramRun r;
  r.pid = bench::start({"taskset", "-c", std::to_string(cpu), program, pdf}, env);
  const auto window = bench::window_of(r.pid);
  if (!window) {
    bench::end(r.pid);
    return std::nullopt;
  }
  r.window = *window;
  std::this_thread::sleep_for(1500ms);
  bench::wait_until_quiet(r.pid);
  const auto geometry = bench::output_of({"xdotool", "getwindowgeometry", "--shell", r.window});
  int width = 0;
  if (geometry)
    if (const auto at = geometry->find("WIDTH="); at != std::string::npos) width = std::atoi(geometry->c_str() + at + 6);
  if (width <= kPlayFromRight) {
    bench::end(r.pid);
    return std::nullopt;
  }
  bench::run({"xdotool", "mousemove", "--window", r.window, std::to_string(width - kPlayFromRight),
              std::to_string(kPlayDown)});
  std::this_thread::sleep_for(500ms);  // the key's hover drawn
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) return bench::again_under_xvfb(argc, argv);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
  const std::string program =
      argc > 2 ? std::string(argv[2]) : (fs::path(TESSALINE_BINARY_DIR) / "client" / "tessaline").string();
  const std::vector<int> counts = bench::page_counts(argc > 3 ? argv[3] : nullptr, "1,200", 1);
  const int cpu = ::sched_getcpu();
  std::string t = (fs::temp_directory_path() / "tessaline-playback-start-XXXXXX").string();
  if (!::mkdtemp(t.data())) return 1;
  const fs::path dir = t;
  const fs::path fifo_path = dir / "played";
  if (::mkfifo(fifo_path.c_str(), 0600) != 0) return 1;
  const std::string asoundrc = fmt::format(
      "pcm.!default {{\n  type file\n  slave.pcm \"null\"\n  file \"{}\"\n  format \"raw\"\n}}\n", fifo_path.string());
  std::ofstream(dir / ".asoundrc") << asoundrc;
  write_tone(dir / "tone.wav");
  // Held open for reading and writing, so the pipe never reports its end between sides.
  const int fifo = ::open(fifo_path.c_str(), O_RDWR | O_NONBLOCK);
  auto drain = [&] {
    std::vector<char> left(1 << 16);
    while (::read(fifo, left.data(), left.size()) > 0) {
    }
  };

  const std::vector<uint8_t> source_bytes = bench_support::distinct_pages(
      argc > 4 ? std::string(argv[4]) : std::string(), *std::max_element(counts.begin(), counts.end()), dir,
      TESSALINE_SOURCE_DIR);
  if (source_bytes.empty()) return 1;
  std::vector<std::string> scores;
  for (const int pages : counts) {
    scores.push_back((dir / fmt::format("score-{}.pdf", pages)).string());
    const auto bytes = bench_support::pages_to_count(source_bytes, pages);
    std::ofstream(scores.back(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         std::streamsize(bytes.size()));
  }
  // The warm home: a returning user's settings and the device; one start of the shortest score
  // before the runs.
  const fs::path warm = dir / "warm";
  bench::returning_user_settings(warm / "config" / "brimwold");
  std::ofstream(warm / ".asoundrc") << asoundrc;
  if (auto first = ready_program(program, scores.front(), cpu, warm, dir / "home"))
    bench::end(first->pid);
  else {
    std::fprintf(stderr, "the program's window never came\n");
    return 1;
  }
  fs::remove_all(dir / "home");

  struct Side {
    std::string name;
    std::optional<std::string> score;  // a program side's; aplay's none
    std::vector<double> ms;
  };
  std::vector<Side> sides;
  for (std::size_t k = 0; k < counts.size(); ++k)
    sides.push_back({fmt::format("Play clicked, {} distinct pages", counts[k]), scores[k], {}});
  sides.push_back({"aplay, from its process start", std::nullopt, {}});
  for (int i = 0; i < runs; ++i) {
    for (std::size_t k = 0; k < sides.size(); ++k) {
      Side& side = sides[(k + std::size_t(i)) % sides.size()];
      if (side.score) {
        auto r = ready_program(program, *side.score, cpu, warm, dir / "home");
        if (!r) continue;
        drain();
        const double clicked = now_ms();
        const pid_t click = start({"xdotool", "click", "1"}, cpu, dir, -1);
        const std::optional<double> heard = first_sound(fifo, r->pid);
        ::waitpid(click, nullptr, 0);
        bench::end(r->pid);
        if (heard) side.ms.push_back(*heard - clicked);
      } else {
        drain();
        const double forked = now_ms();
        const pid_t pid = start({"aplay", "-q", "-D", "default", (dir / "tone.wav").string()}, cpu, dir, -1);
        const std::optional<double> heard = first_sound(fifo, pid);
        end(pid);
        if (heard) side.ms.push_back(*heard - forked);
      }
    }
  }
  ::close(fifo);
  fs::remove_all(dir);
  fmt::print("Play to the first sound through alsa-lib's file plugin into a pipe; {} runs a side, rotating turns, "
             "each a fresh process pinned to processor {}; {}\n",
             runs, cpu, program);
  for (const Side& s : sides) {
    if (s.ms.empty()) {
      fmt::print("  {:<40} no sound came\n", s.name);
      continue;
    }
    fmt::print("  {:<40} {} ms\n", s.name, bench::show(bench::spread(s.ms), 1));
  }
  const auto aplay = sides.back().ms.empty() ? 0.0 : bench::spread(sides.back().ms).median;
  if (aplay > 0)
    for (std::size_t k = 0; k + 1 < sides.size(); ++k)
      if (!sides[k].ms.empty())
        fmt::print("  {:<40} {:.2f}x aplay (goal <= 3x)\n", sides[k].name, bench::spread(sides[k].ms).median / aplay);
  return 0;
}
