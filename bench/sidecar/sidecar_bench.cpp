// Saves and loads a sidecar holding 5,000 marks of every kind and a 20 MB embedded PDF. The
// reference does the same file work with the same number of bytes: plain write(2) calls of
// 64 KiB into a new file beside the target, fsync and rename for the save; one read(2) of the
// whole file for the load (ours: load_sidecar, which reads the file and decodes it). Ours and the reference alternate
// run by run; the program prints the medians with their spread (lowest and highest run) and the ratios, and the largest
// single allocation made during a save (the PDF must never be copied whole). Usage: tessaline_bench_sidecar [runs]
// [directory]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/sidecar/sidecar_bench_state.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace {
std::atomic<bool> g_watch{false};
std::atomic<std::size_t> g_largest{0};
}  // namespace

void* operator new(std::size_t n) {
  if (g_watch.load(std::memory_order_relaxed)) {
    std::size_t cur = g_largest.load(std::memory_order_relaxed);
    while (n > cur && !g_largest.compare_exchange_weak(cur, n)) {}
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
namespace sc = client::sidecar;
using sidecar_bench::big_state;
using sidecar_bench::kMarks;
using sidecar_bench::kPdfBytes;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Stats {
  double median, low, high;
};
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

// The reference save: the same bytes, already in memory, written to a new file with plain
// write(2) calls, then fsync and rename over the target.
bool plain_write(const fs::path& target, const sc::Bytes& bytes) {
  const fs::path temp = target.string() + ".ref";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t n = std::min<std::size_t>(64 * 1024, bytes.size() - at);
    const ssize_t w = ::write(fd, bytes.data() + at, n);
    if (w <= 0) break;
    at += static_cast<std::size_t>(w);
  }
  const bool ok = at == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  return ok && ::rename(temp.c_str(), target.c_str()) == 0;
}

sc::Bytes plain_read(const fs::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  ::fstat(fd, &st);
  sc::Bytes out(static_cast<std::size_t>(st.st_size));
  std::size_t at = 0;
  while (at < out.size()) {
    const ssize_t r = ::read(fd, out.data() + at, out.size() - at);
    if (r <= 0) break;
    at += static_cast<std::size_t>(r);
  }
  ::close(fd);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "tessaline-sidecar-bench";
  fs::create_directories(dir);
  sc::SidecarState state = big_state();
  const fs::path pdf = dir / "bench.pdf";
  const fs::path ours_file = sc::sidecar_path(pdf);
  const fs::path ref_file = dir / "reference.zorv";
  const sc::Bytes image = sc::encode_sidecar(state);  // the reference's bytes, made once, outside the timing
  fmt::print("sidecar: {} marks, {} bytes in all, {} of them the embedded PDF\n", kMarks, image.size(), kPdfBytes);

  std::vector<double> save_ours, save_ref, load_ours, load_ref;
  std::size_t largest = 0;
  for (int r = 0; r < runs; ++r) {
    g_largest = 0;
    g_watch = true;
    auto t = Clock::now();
    auto saved = sc::save_to_disk(state, pdf);
    save_ours.push_back(ms_since(t));
    g_watch = false;
    largest = std::max(largest, g_largest.load());
    if (!saved) {
      fmt::print(stderr, "save failed: {}\n", saved.error());
      return 1;
    }
    t = Clock::now();
    if (!plain_write(ref_file, image)) return 1;
    save_ref.push_back(ms_since(t));

    t = Clock::now();
    auto loaded = sc::load_sidecar(ours_file);
    load_ours.push_back(ms_since(t));
    if (!loaded || loaded->strokes.size() != state.strokes.size()) return 1;
    t = Clock::now();
    const auto raw = plain_read(ref_file);
    load_ref.push_back(ms_since(t));
    if (raw.size() != image.size()) return 1;
  }
  auto show = [&](const char* what, const std::vector<double>& ours, const std::vector<double>& ref) {
    const Stats a = stats(ours), b = stats(ref);
    fmt::print("{}: ours {:.1f} ms ({:.1f}-{:.1f}), plain {:.1f} ms ({:.1f}-{:.1f}), ratio {:.2f}\n", what, a.median,
               a.low, a.high, b.median, b.low, b.high, a.median / b.median);
  };
  fmt::print("{} runs, alternated; medians with the lowest and highest run\n", runs);
  show("save", save_ours, save_ref);
  show("load", load_ours, load_ref);
  fmt::print("largest single allocation during a save: {} bytes (the PDF is {} bytes)\n", largest, kPdfBytes);
  fs::remove_all(dir);
  return 0;
}
