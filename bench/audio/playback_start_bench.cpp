// The time from pressing Play to the first sound, through one ALSA device: alsa-lib's file plugin
// in front of its null device, writing what is played into a named pipe that this bench reads,
// the first sample that is not silence being the first sound. Three sides, each a fresh process
// pinned with taskset to the processor the bench starts on, in turns that rotate run by run:
//   - the score player started in a process that has not used the sound device yet (a Play
//     pressed before the program set the device up: the host's setup is paid at the press);
//   - the score player started after the host was set up, as the program does once a playable
//     score is read (a Play pressed any time after that);
//   - aplay playing a tone from its own start (the time counts its process start, which the
//     players' sides do not).
// The players' sides count from the call that starts the player; aplay's from its fork.
// Usage: tessaline_bench_playback_start [runs]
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
#include "client/src/audio/device.hpp"
#include "client/src/audio/score_player.hpp"
#include "shared/src/score_audio/score_synth.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

double now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A player side: sets the host up first when `prepared`, then prints the time it starts the
// player and plays until it is ended.
int player_side(bool prepared) {
  if (prepared) {
    client::audio::default_host().prepare();
    std::this_thread::sleep_for(300ms);  // the score is read long before Play is pressed
  }
  std::vector<shared::score_audio::ScoreNote> notes;
  for (std::uint32_t i = 0; i < 8; ++i) notes.push_back({static_cast<std::uint8_t>(60 + i), i, 4, 1, 4});
  const double t0 = now_ms();
  auto player = client::audio::ScorePlayer::start_at(0, notes, 120, 0, 4.0f, 0.0f);
  std::printf("%.3f\n", t0);
  std::fflush(stdout);
  if (!player) {
    std::fprintf(stderr, "%s\n", player.error().c_str());
    return 1;
  }
  std::this_thread::sleep_for(10s);
  return 0;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--player") == 0) return player_side(false);
  if (argc > 1 && std::strcmp(argv[1], "--prepared-player") == 0) return player_side(true);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  const int cpu = ::sched_getcpu();
  std::string t = (fs::temp_directory_path() / "tessaline-playback-start-XXXXXX").string();
  if (!::mkdtemp(t.data())) return 1;
  const fs::path dir = t;
  const fs::path fifo_path = dir / "played";
  if (::mkfifo(fifo_path.c_str(), 0600) != 0) return 1;
  std::ofstream(dir / ".asoundrc") << fmt::format(
      "pcm.!default {{\n  type file\n  slave.pcm \"null\"\n  file \"{}\"\n  format \"raw\"\n}}\n", fifo_path.string());
  write_tone(dir / "tone.wav");
  // Held open for reading and writing, so the pipe never reports its end between sides.
  const int fifo = ::open(fifo_path.c_str(), O_RDWR | O_NONBLOCK);
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;

  struct Side {
    const char* name;
    std::vector<std::string> argv;
    bool reports_start;
    std::vector<double> ms;
  };
  std::vector<Side> sides = {
      {"score player, device not yet set up", {self, "--player"}, true, {}},
      {"score player, device set up ahead", {self, "--prepared-player"}, true, {}},
      {"aplay, from its process start", {"aplay", "-q", "-D", "default", (dir / "tone.wav").string()}, false, {}},
  };
  for (int i = 0; i < runs; ++i) {
    for (std::size_t k = 0; k < sides.size(); ++k) {
      Side& side = sides[(k + std::size_t(i)) % sides.size()];
      // What an earlier side left in the pipe goes first.
      std::vector<char> drain(1 << 16);
      while (::read(fifo, drain.data(), drain.size()) > 0) {
      }
      int out[2] = {-1, -1};
      if (side.reports_start && ::pipe(out) != 0) return 1;
      const double forked = now_ms();
      const pid_t pid = start(side.argv, cpu, dir, side.reports_start ? out[1] : -1);
      if (out[1] >= 0) ::close(out[1]);
      const std::optional<double> heard = first_sound(fifo, pid);
      std::optional<double> from = forked;
      if (side.reports_start) {
        char line[64] = {};
        const ssize_t n = ::read(out[0], line, sizeof line - 1);
        from = n > 0 ? std::optional<double>(std::atof(line)) : std::nullopt;
        ::close(out[0]);
      }
      end(pid);
      if (heard && from) side.ms.push_back(*heard - *from);
    }
  }
  ::close(fifo);
  fs::remove_all(dir);
  fmt::print("Play to the first sound through alsa-lib's file plugin into a pipe; {} runs a side, rotating turns, "
             "each a fresh process pinned to processor {}\n",
             runs, cpu);
  for (const Side& s : sides) {
    if (s.ms.empty()) {
      fmt::print("  {:<40} no sound came\n", s.name);
      continue;
    }
    fmt::print("  {:<40} {} ms\n", s.name, bench::show(bench::spread(s.ms), 1));
  }
  const auto aplay = bench::spread(sides[2].ms).median;
  if (aplay > 0)
    for (std::size_t k = 0; k < 2; ++k)
      if (!sides[k].ms.empty())
        fmt::print("  {:<40} {:.2f}x aplay (goal <= 3x)\n", sides[k].name, bench::spread(sides[k].ms).median / aplay);
  return 0;
}
