// Opens the 20-page engraved score and delivers the first page, then all pages, at zoom 1 and
// zoom 2 (the loader renders at twice the zoom: render scales 2 and 4); each is timed against `mutool draw`
// rendering the same pages at the same resolution, measured alternately in the same run.
// Prints the medians and the ratios (ours / mutool). Usage: tessaline_bench_pdf [runs] [pdf]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "client/src/pdf/loader.hpp"

using Clock = std::chrono::steady_clock;
using namespace client::pdf;

namespace {

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Runs a program without a shell, its output discarded; the wall time in milliseconds.
double run_ms(const std::vector<std::string>& argv) {
  std::fflush(stdout);  // the child must not write our pending output a second time
  auto t = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    std::exit(1);
  }
  return ms_since(t);
}

// The time until the first page image arrives on the channel (the job is then cancelled by
// dropping the receiver, and waited for before the next run).
double ours_first_page(const std::vector<uint8_t>& bytes, float scale) {
  auto t = Clock::now();
  auto cell = std::make_shared<std::atomic<uint32_t>>(0);
  auto rx = start_pdf_load(bytes, nullptr, true, cell, scale, LoadKind::Document);
  for (;;) {
    auto m = rx.try_recv();
    if (m && std::holds_alternative<PageImage>(*m)) break;
    if (m && std::holds_alternative<Error>(*m)) {
      std::fprintf(stderr, "%s\n", std::get<Error>(*m).text.c_str());
      std::exit(1);
    }
    if (!m) std::this_thread::yield();
  }
  const double ms = ms_since(t);
  { auto gone = std::move(rx); }
  while (engine_lock_held()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return ms;
}

double ours_all_pages(const std::vector<uint8_t>& bytes, float scale, std::size_t* images) {
  auto t = Clock::now();
  auto [tx, rx] = make_load_channel();
  auto cell = std::make_shared<std::atomic<uint32_t>>(0);
  // Drained as it goes, as the frame does, so that only one page image is held at a time.
  std::size_t n = 0;
  RepaintFn repaint = [&] {
    while (auto m = rx.try_recv()) n += std::holds_alternative<PageImage>(*m);
  };
  if (!load_pdf_streaming(bytes, tx, repaint, true, cell, scale)) std::exit(1);
  *images = n;
  return ms_since(t);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string pdf = argc > 2 ? argv[2] : std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/pdf/score-20.pdf";
  std::ifstream in(pdf, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    std::fprintf(stderr, "cannot read %s\n", pdf.c_str());
    return 1;
  }
  // Zoom 1 (render scale 2, the loader's "twice the zoom") and zoom 2 (render scale 4).
  for (float zoom : {1.0f, 2.0f}) {
    const float scale = 2 * zoom;
    const std::string dpi = fmt::format("{}", 72 * scale);
    std::vector<double> ours1, ref1, oursN, refN;
    std::size_t images = 0;
    ours_first_page(bytes, scale);  // warm the file cache and the allocator once
    run_ms({"mutool", "draw", "-q", "-r", dpi, pdf, "1"});
    for (int i = 0; i < runs; ++i) {
      ours1.push_back(ours_first_page(bytes, scale));
      ref1.push_back(run_ms({"mutool", "draw", "-q", "-r", dpi, pdf, "1"}));
      oursN.push_back(ours_all_pages(bytes, scale, &images));
      refN.push_back(run_ms({"mutool", "draw", "-q", "-r", dpi, pdf}));
    }
    auto size = render_size({612, 792}, scale);
    fmt::print("\nscore: {} ({} pages delivered)\nzoom {}x: render scale {} ({} dpi, {}x{} pixels a letter page)\n",
               pdf, images, zoom, scale, dpi, size->first, size->second);
    fmt::print("median of {} runs         ours ms   mutool draw ms   ratio\n", runs);
    fmt::print("first page               {:8.1f}   {:14.1f}   {:5.2f}\n", median(ours1), median(ref1),
               median(ours1) / median(ref1));
    fmt::print("all pages                {:8.1f}   {:14.1f}   {:5.2f}\n", median(oursN), median(refN),
               median(oursN) / median(refN));
  }
  return 0;
}
