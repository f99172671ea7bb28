// A busy room against the program: the application object (in the headless frame harness, the
// same frame code as the window without its OpenGL drawing) in a room of the room server on
// loopback, with a blank one-page score the host peer opened the room with, while 20 peers each
// finish a pen stroke on that page every 100 ms (200 marks a second in all) for the given time.
// The server and the peers run in a process of their own, the peers ticked as their frames would
// be; the program runs a frame every 16 ms, as the window does while updates keep asking for one.
//
// Printed for each ten-second window: the marks the program holds, its frames' wall time (median,
// 99th percentile, most) and the program's resident memory at the window's end (the peers' copies
// of the marks are not in it). A frame's cost must follow what arrived since the last frame, not
// the marks held, and memory must follow the marks held, not the updates seen.
//
// Every frame over 30 ms is told on its own line: its wall time, the processor time of the
// window's thread in it (wall time far above it means the thread waited: for a processor, a lock
// or the disk), the page faults and the switches away from the thread, the machine's allocations
// that stalled for memory meanwhile, and the steps of the frame that took longest, by the names
// the frame's step list gives them ("outside the steps" is the frame driver's own work and the
// settings write that ends the frame).
//
//   tessaline_bench_room_load [seconds, default 60] [peers, default 20] [marks a second each, default 10]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <poll.h>
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/src/uuid.hpp"
#include "bench/collab/room_writers.hpp"
#include "bench/support/measure.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/room_session.hpp"
#include "tests/collab_sync/app_room_support.hpp"
#include "tests/support/room_peer.hpp"
#include "tests/support/room_server.hpp"
#include "shared/src/platform/platform.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace rm = shared::room_messages;

// The value below which the share p of the sorted sample lies.
double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(i, sorted.size() - 1)];
}

double rss_mb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      in >> kb;
      return kb / 1024;
    }
    std::string rest;
    std::getline(in, rest);
  }
  return 0;
}

// The window thread's processor time, page faults and switches away so far.
struct ThreadUse {
  double cpu_ms = 0;
  long minor_faults = 0, major_faults = 0, yields = 0, preemptions = 0;
};

ThreadUse thread_use() {
  ThreadUse u;
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  u.cpu_ms = double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  rusage r{};
  ::getrusage(RUSAGE_THREAD, &r);
  u.minor_faults = r.ru_minflt;
  u.major_faults = r.ru_majflt;
  u.yields = r.ru_nvcsw;
  u.preemptions = r.ru_nivcsw;
  return u;
}

// The machine's count of allocations that stalled to reclaim or compact memory (every process's,
// from /proc/vmstat): a long frame during which it rose may have waited in the kernel for memory.
long memory_stalls() {
  std::ifstream in("/proc/vmstat");
  std::string key;
  long value = 0, sum = 0;
  while (in >> key >> value)
    if (key.rfind("allocstall_", 0) == 0 || key == "compact_stall") sum += value;
  return sum;
}

// Each step of the program's frame timed: the steps in the schedule are wrapped once, and the
// time each took in the current frame is in `ms` by the step's place.
struct StepClock {
  std::vector<std::string> names;
  std::vector<double> ms;

  void wrap(client::frame::Schedule& schedule) {
    names = schedule.names;
    ms.assign(schedule.steps.size(), 0);
    for (std::size_t i = 0; i < schedule.steps.size(); ++i)
      schedule.steps[i] = [this, i, inner = std::move(schedule.steps[i])](platform::shell::Frame& f) {
        const auto t0 = Clock::now();
        if (!first_start) first_start = t0;
        inner(f);
        last_end = Clock::now();
        ms[i] += std::chrono::duration<double, std::milli>(last_end - t0).count();
      };
  }
  void reset() {
    std::fill(ms.begin(), ms.end(), 0.0);
    first_start.reset();
  }
  // The frame's longest steps, "name 12.3", most first, and the time outside every step: before
  // the first (the driver's input and the frame's start) and after the last (the settings write
  // that ends the frame, the drawing and the driver's bookkeeping).
  std::string longest(Clock::time_point frame_start, double frame_ms, std::size_t count) const {
    std::vector<std::size_t> order(ms.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ms[a] > ms[b]; });
    double in_steps = 0;
    for (double m : ms) in_steps += m;
    std::string out;
    for (std::size_t k = 0; k < std::min(count, order.size()); ++k)
      out += fmt::format("{}{} {:.1f}", k ? ", " : "", names[order[k]], ms[order[k]]);
    if (!first_start) return out;
    const double before = std::chrono::duration<double, std::milli>(*first_start - frame_start).count();
    const double after = std::chrono::duration<double, std::milli>(last_end - frame_start).count();
    return out + fmt::format(", outside the steps {:.1f} ({:.1f} before the first, {:.1f} after the last)",
                             frame_ms - in_steps, before, frame_ms - after);
  }

 private:
  std::optional<Clock::time_point> first_start;
  Clock::time_point last_end;
};

std::uint64_t held_strokes(tests::app_room::Participant& p) {
  auto& doc = *p.app->annotations->doc;
  auto map = doc.get_or_insert_map("strokes_map");
  auto txn = doc.transact();
  return map.keys(*txn).size();
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int peer_count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const int rate = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  const std::string code = "LOADROOM";
  // The room's process is made before any thread starts.
  const auto room = room_bench::start_room(seconds, peer_count, rate, code);
  if (!room) {
    std::fprintf(stderr, "the room did not start\n");
    return 1;
  }
  const std::string url = room->url;

  tests::app_room::Participant app("listener");
  app.app->room->server_url = url;
  app.app->start_join(code);
  for (int i = 0; i < 300 && !app.connected(); ++i) {
    app.frame();
    std::this_thread::sleep_for(10ms);
  }
  if (!app.connected()) {
    std::fprintf(stderr, "the program did not connect to the room\n");
    return 1;
  }
  for (int i = 0; i < 50; ++i) {
    app.frame();
    std::this_thread::sleep_for(10ms);
  }

  StepClock steps;
  steps.wrap(app.app->frame_schedule);
  std::printf("%d peers, %d marks a second each, %d s; frames every 16 ms; the program's RSS at the start %.0f MB\n",
              peer_count, rate, seconds, rss_mb());
  std::printf("%8s %10s %10s %8s %8s %8s %8s\n", "window", "marks", "frames", "median", "p99", "most", "RSS MB");
  const char go = 'g';
  if (::write(room->to_room, &go, 1) != 1) return 1;
  const auto start = Clock::now();
  std::vector<double> all;
  for (int window = 0; window * 10 < seconds; ++window) {
    std::vector<double> frames;
    const auto until = start + std::chrono::seconds(std::min(seconds, (window + 1) * 10));
    while (Clock::now() < until) {
      steps.reset();
      const long stalls0 = memory_stalls();
      const ThreadUse u0 = thread_use();
      const auto t0 = Clock::now();
      app.frame();
      const double ms = bench::ms_since(t0);
      if (ms > 30) {
        const ThreadUse u1 = thread_use();
        std::printf("  long frame at %.1f s: %.1f ms wall, %.1f ms on the thread, faults %ld minor %ld major, "
                    "switched away %ld (waits) %ld (preempted), the machine's memory stalls %ld; %s\n",
                    std::chrono::duration<double>(t0 - start).count(), ms, u1.cpu_ms - u0.cpu_ms,
                    u1.minor_faults - u0.minor_faults, u1.major_faults - u0.major_faults, u1.yields - u0.yields,
                    u1.preemptions - u0.preemptions, memory_stalls() - stalls0, steps.longest(t0, ms, 4).c_str());
      }
      frames.push_back(ms);
      all.push_back(ms);
      const auto next = t0 + 16ms;
      if (Clock::now() < next) std::this_thread::sleep_until(next);
    }
    std::sort(frames.begin(), frames.end());
    std::printf("%5d-%-2d %10llu %10zu %8.2f %8.2f %8.2f %8.0f\n", window * 10, std::min(seconds, (window + 1) * 10),
                static_cast<unsigned long long>(held_strokes(app)), frames.size(), frames[frames.size() / 2],
                percentile(frames, 0.99), frames.back(), rss_mb());
  }
  for (int i = 0; i < 100; ++i) {
    app.frame();
    std::this_thread::sleep_for(10ms);
  }
  ::close(room->to_room);
  ::waitpid(room->pid, nullptr, 0);
  std::sort(all.begin(), all.end());
  std::printf("held %llu; all frames: median %.2f ms, p99 %.2f ms, most %.2f ms; the program's RSS at the end %.0f MB\n",
              static_cast<unsigned long long>(held_strokes(app)), all[all.size() / 2], percentile(all, 0.99),
              all.back(), rss_mb());
  return 0;
}
