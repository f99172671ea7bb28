#pragma once
// What the benchmarks share: wall clocks, medians with their spread, the ratio of two sides
// measured run by run, and fresh processes started without a shell.
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The processor time of this whole process (every thread) so far, in milliseconds: on a busy
// machine it leaves out the time spent waiting for a processor, which wall time counts.
inline double cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Binds this process, the threads it starts later and the processes it spawns to the one
// processor it is running on, and returns that processor's number (-1 when it cannot). On a
// virtual machine the processors need not be equally fast (here some run the same page 1.6 times
// slower than others, for as long as a process lives): left free, the two sides of a comparison
// can each land on a different one, and a ratio then measures the processors, not the code.
inline int pin_to_one_processor() {
  const int cpu = ::sched_getcpu();
  if (cpu < 0) return -1;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return ::sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

// A sample's median and its smallest and largest values.
struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

inline Spread spread(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double mid = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {mid, v.front(), v.back()};
}

// "12.3 [11.9–13.0]"
inline std::string show(const Spread& s, int digits = 2) {
  return fmt::format("{:.{}f} [{:.{}f}-{:.{}f}]", s.median, digits, s.low, digits, s.high, digits);
}

// Runs the two sides of run number `run`, the side that goes first changing from run to run, so
// that neither always follows the other (and what the other left in the caches).
template <class Ours, class Ref>
void in_turn(int run, Ours&& ours, Ref&& ref) {
  if (run % 2 == 0) {
    ours();
    ref();
  } else {
    ref();
    ours();
  }
}

// Two sides timed alternately, run by run; the ratio of each run is ours over the reference of
// that same run, so a slow moment of the machine weighs on both.
struct Paired {
  std::vector<double> ours;
  std::vector<double> ref;
  void add(double o, double r) {
    ours.push_back(o);
    ref.push_back(r);
  }
  Spread ratio() const {
    std::vector<double> q;
    for (std::size_t i = 0; i < ours.size(); ++i) q.push_back(ref[i] > 0 ? ours[i] / ref[i] : 0);
    return spread(q);
  }
};

// The whole file in one read of its size (a stream iterator goes byte by byte, which on a
// fresh process costs as much as a page's reading); empty when it cannot be read.
inline std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

// The processor time a process has used so far (user and system), in milliseconds.
inline double process_cpu_ms(pid_t pid) {
  std::ifstream in(fmt::format("/proc/{}/stat", pid));
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const auto close = stat.rfind(')');  // the command's name may hold spaces
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {  // fields counted from 1, the state being the third
    if (i == 14) utime = std::atof(f.c_str());
    if (i == 15) {
      stime = std::atof(f.c_str());
      break;
    }
  }
  return (utime + stime) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// Waits, two minutes at most, until the process uses less than 25 ms of processor time over half
// a second: the work an opened score starts in the background (its reading, the glyph set) is over.
inline void wait_until_quiet(pid_t pid) {
  for (const auto give_up = Clock::now() + std::chrono::seconds(120); Clock::now() < give_up;) {
    const double before = process_cpu_ms(pid);
    ::usleep(500000);
    if (process_cpu_ms(pid) - before < 25) break;
  }
}

// A list of page counts given as "1,50,200", or `fallback` when none is given; counts below
// `least` are left out.
inline std::vector<int> page_counts(const char* arg, const char* fallback, int least = 1) {
  std::vector<int> out;
  const std::string list = arg ? arg : fallback;
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    if (const int n = std::atoi(list.substr(at, comma - at).c_str()); n >= least) out.push_back(n);
    at = comma + 1;
  }
  return out;
}

// One finished child process: its wall time from fork to exit, its processor time (user and
// system, which on a busy machine leaves out the waits for a processor), and its peak resident
// memory.
struct ProcessRun {
  double ms = 0;
  double peak_mb = 0;
  bool ok = false;
  double cpu_ms = 0;
};

// Runs a program without a shell, its output discarded, from this process.
inline ProcessRun run_here(const std::vector<std::string>& argv) {
  std::fflush(stdout);  // the child must not write our pending output a second time
  ProcessRun r;
  const auto t = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int st = 0;
  struct rusage use {};
  ::wait4(pid, &st, 0, &use);
  r.ms = ms_since(t);
  r.peak_mb = double(use.ru_maxrss) / 1024.0;  // kilobytes on Linux
  r.cpu_ms = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
             double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
  r.ok = WIFEXITED(st) && WEXITSTATUS(st) == 0;
  return r;
}

// Settings of a returning user in `folder`: only the two keys a settings file must have, so
// that every key it lacks takes the value of a user who answered the first run's question. On
// settings of a first run that question comes up over the score opened at start and takes the
// clicks and keys a bench sends to the window (Play, the next page).
inline void returning_user_settings(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "history.json") << "{\"username\": \"\", \"items\": []}";
}

// A home folder made afresh for one start of the program (its settings, caches and runtime
// folder inside; the settings a returning user's), and the environment that points the program
// at it.
inline std::vector<std::string> fresh_home(const std::filesystem::path& home) {
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "runtime");
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
  returning_user_settings(home / "settings");
  return {"HOME=" + home.string(),
          "XDG_CONFIG_HOME=" + (home / "config").string(),
          "XDG_DATA_HOME=" + (home / "data").string(),
          "XDG_CACHE_HOME=" + (home / "cache").string(),
          "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
          "ZORV_HISTORY_DIR=" + (home / "settings").string()};
}

// Starts a program without a shell, its output discarded, in `env` added to ours.
inline pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

// Runs a program to its end and returns what it printed, or nothing when it failed.
inline std::optional<std::string> output_of(const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(fds[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  ::close(fds[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return std::nullopt;
  return out;
}

inline bool run(const std::vector<std::string>& argv) { return output_of(argv).has_value(); }

// The first visible window of a started process on the X display, waited for up to ten seconds.
inline std::optional<std::string> window_of(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    ::usleep(50000);
    auto found = output_of({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "."});
    if (found && !found->empty()) return found->substr(0, found->find('\n'));
  }
  return std::nullopt;
}

// The environment of a program started in `home`, made afresh as a copy of `warm` (when `warm`
// is empty, a home holding only a returning user's settings where the program looks for them),
// with a runtime folder of its own beside it: the warm home's copies do not take its socket, so
// a window of the program running elsewhere (another bench, a user's) is not handed the score in
// place of this start.
inline std::vector<std::string> fresh_home(const std::filesystem::path& warm, const std::filesystem::path& home) {
  namespace fs = std::filesystem;
  fs::remove_all(home);
  if (warm.empty())
    returning_user_settings(home / "config" / "brimwold");
  else
    fs::copy(warm, home, fs::copy_options::recursive);
  const fs::path runtime = home.string() + "-runtime";
  fs::remove_all(runtime);
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  return {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
          "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CACHE_HOME=" + (home / "cache").string(),
          "XDG_RUNTIME_DIR=" + runtime.string()};
}

// Asks a started process to end, and ends it after five seconds if it has not.
inline void end(pid_t pid) {
  ::kill(pid, SIGTERM);
  int st = 0;
  for (int i = 0; i < 100 && ::waitpid(pid, &st, WNOHANG) == 0; ++i) ::usleep(50000);
  if (::waitpid(pid, &st, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
  }
}

// For a bench that needs an X display and has none: starts it again, with the same arguments,
// under xvfb-run, on a screen of that size; returns only when that cannot be done (with the status
// to end with).
inline int again_under_xvfb(int argc, char** argv, int width = 1280, int height = 800) {
  std::vector<std::string> again = {"xvfb-run", "-a", "-s", "-screen 0 " + std::to_string(width) + "x" +
                                                                std::to_string(height) + "x24", "/proc/self/exe"};
  char self[4096];
  if (const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1); n > 0)
    again.back().assign(self, std::size_t(n));
  for (int i = 1; i < argc; ++i) again.push_back(argv[i]);
  std::vector<char*> args;
  for (auto& a : again) args.push_back(a.data());
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  std::fprintf(stderr, "no display, and xvfb-run could not be started\n");
  return 1;
}

// Starts programs for the benchmark from a small process forked before the benchmark grew: a
// child's peak resident memory counts the memory of the process it was forked from, so
// children forked from the benchmark itself would all seem as large as it is.
class Spawner {
 public:
  // Call first thing in main.
  void start() {
    int req[2], rep[2];
    if (::pipe(req) != 0 || ::pipe(rep) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(req[1]);
      ::close(rep[0]);
      serve(req[0], rep[1]);
      ::_exit(0);
    }
    ::close(req[0]);
    ::close(rep[1]);
    to_ = req[1];
    from_ = rep[0];
  }
  ProcessRun run(const std::vector<std::string>& argv) {
    if (to_ < 0) return run_here(argv);
    std::string msg;
    for (const auto& a : argv) msg += a + '\0';
    const uint32_t n = uint32_t(msg.size());
    write_all(to_, &n, sizeof n);
    write_all(to_, msg.data(), n);
    ProcessRun r;
    read_all(from_, &r, sizeof r);
    if (!r.ok) std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    return r;
  }
  ~Spawner() {
    if (to_ < 0) return;
    ::close(to_);
    ::close(from_);
    int st = 0;
    ::waitpid(pid_, &st, 0);
  }

 private:
  static bool write_all(int fd, const void* p, std::size_t n) {
    const char* c = static_cast<const char*>(p);
    while (n) {
      const ssize_t k = ::write(fd, c, n);
      if (k <= 0) return false;
      c += k;
      n -= std::size_t(k);
    }
    return true;
  }
  static bool read_all(int fd, void* p, std::size_t n) {
    char* c = static_cast<char*>(p);
    while (n) {
      const ssize_t k = ::read(fd, c, n);
      if (k <= 0) return false;
      c += k;
      n -= std::size_t(k);
    }
    return true;
  }
  static void serve(int in, int out) {
    for (;;) {
      uint32_t n = 0;
      if (!read_all(in, &n, sizeof n)) return;
      std::string msg(n, '\0');
      if (!read_all(in, msg.data(), n)) return;
      std::vector<std::string> argv;
      for (std::size_t b = 0; b < msg.size();) {
        const std::size_t e = msg.find('\0', b);
        argv.push_back(msg.substr(b, e - b));
        b = e + 1;
      }
      const ProcessRun r = run_here(argv);
      if (!write_all(out, &r, sizeof r)) return;
    }
  }
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
};

// This process's peak resident memory so far, in megabytes.
inline double own_peak_mb() {
  struct rusage use {};
  ::getrusage(RUSAGE_SELF, &use);
  return double(use.ru_maxrss) / 1024.0;
}

}  // namespace bench
