// The page loader against MuPDF's own way of drawing pages, on every loadable fixture and on a
// 200-page document concatenated from them, at render scales 2 and 4 (144 and 288 dpi).
//
// The reference does in this process what `mutool draw` does for each page: a fresh context with
// the document handlers, the document opened from memory, then per page a display list, a pixmap
// cleared to white and the draw device replaying the list. Its pixmap is RGB without alpha, as
// `mutool draw` draws a picture (our page images are drawn so too). Our side is the real loader,
// given the file's bytes as the application holds them (shared, not copied): a job started on its own
// thread, drained as the frame drains it (the receiving thread sleeps until the worker asks for a
// repaint, then takes every queued message without blocking).
//
// Measured, each alternating ours and the reference run by run (the side that goes first changes
// from run to run; every in-process run is done before the first fresh process is started):
//   in process  first page (until the worker has sent the first page image; the reference until
//               its page is drawn) and the whole document (until the drain has every page; the
//               reference until its last page is drawn), neither side's closing of the document
//               counted but in the whole document's processor time; the first page also against the
//               reference run on a thread of its own besides, as our worker is (a secondary
//               line: memory a second thread frees goes to an allocator pool of its own, and
//               reusing it costs that thread more than the first thread pays);
//   fresh       the same two, each side as a new process of this program (start, work, exit);
//   memory      the peak resident memory of fresh processes: ours draining at once, ours drained
//               one message every 20 ms, the in-process reference, and `mutool draw` itself;
//   mutool      `mutool draw` as a process, a secondary line.
// Everything runs on one processor (the one the bench starts on), so that neither side is timed
// on a faster processor than the other.
// Printed: medians with [lowest-highest] over the runs, and the ratio ours / reference of each
// run, as its median and range. In process, the processor time of the run (all threads) is
// printed under its wall time: on a busy machine a job handed between threads waits for
// processors, which the reference, all on one thread, does not.
//
// Usage: tessaline_bench_pdf [--in-process] [runs] [pdf ...]   (--in-process: those rows alone)
//        tessaline_bench_pdf --child MODE SCALE PDF [REPEAT]   (one side in a fresh process)
//        MODE: ours-first, ours-all, ours-slow, ref-first, ref-all, and for a profiler
//        ours-first-here (the loader's work up to its first image, on the calling thread)
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/pdf/pdf_bench_sides.hpp"
#include "bench/support/measure.hpp"
#include "client/src/pdf/loader.hpp"

using namespace client::pdf;
using bench::Clock;
using bench::ms_since;

namespace {

using namespace pdf_bench;

// The reference's first page on a thread of its own that lives across runs, as the loader's
// worker threads do: the same work as ours in that respect too (memory freed by a thread that is
// not the first goes back to an allocator pool of its own). A secondary line.
class RefThread {
 public:
  RefThread() : thread_([this] { serve(); }) {}
  ~RefThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void run(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = std::move(job);
    wake_.notify_all();
    wake_.wait(lock, [&] { return !job_; });
  }

 private:
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || job_; });
      if (quit_) return;
      lock.unlock();
      job_();
      lock.lock();
      job_ = nullptr;
      wake_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::function<void()> job_;
  bool quit_ = false;
  std::thread thread_;
};

int child_main(const std::string& mode, float scale, const std::string& pdf, int repeat) {
  const auto bytes = bench::read_file(pdf);
  const base::SharedBytes held(bytes);  // ours reads the file's bytes as the application holds them
  int n = -1;
  for (int i = 1; i < repeat; ++i) {  // for a profiler: the same work again, before the last
    if (mode == "ours-first") ours_first_page(held, scale), wait_engine_free();
    if (mode == "ours-all") ours_all_pages(held, scale);
    if (mode == "ours-first-here") ours_first_page_here(held, scale);
    if (mode == "ref-first") ref_run(bytes, scale, false);
    if (mode == "ref-all") ref_run(bytes, scale, true);
  }
  if (mode == "ours-first") n = ours_first_page(held, scale);
  if (mode == "ours-all") n = ours_all_pages(held, scale);
  if (mode == "ours-first-here") n = ours_first_page_here(held, scale);
  if (mode == "ours-slow") n = ours_all_pages_slowly(held, scale, 20);
  if (mode == "ref-first") n = ref_run(bytes, scale, false);
  if (mode == "ref-all") n = ref_run(bytes, scale, true);
  // A cancelled job may still be finishing its page: leave without waiting for it.
  std::fflush(stdout);
  ::_exit(n > 0 ? 0 : 1);
}

// ---- the table ----------------------------------------------------------------------------------

struct Row {
  std::string what;
  bench::Paired p;
  int digits = 2;
};

void print_row(const Row& r, const char* unit) {
  fmt::print("  {:<28} {:>24} {:>24} {:>20}\n", r.what, bench::show(bench::spread(r.p.ours), r.digits) + unit,
             bench::show(bench::spread(r.p.ref), r.digits) + unit, bench::show(r.p.ratio()));
}

// The 200-page document: the fixtures concatenated, over and over, by qpdf.
std::string make_long_document(const std::vector<std::string>& parts, const std::string& dir) {
  // qpdf is run from here: its memory is of no interest.
  std::vector<std::string> argv = {"qpdf", "--empty", "--pages"};
  int pages = 0;
  std::vector<int> counts;
  for (const auto& p : parts) counts.push_back(page_count(bench::read_file(p)));
  if (std::all_of(counts.begin(), counts.end(), [](int c) { return c == 0; })) return {};
  for (std::size_t i = 0; pages < 200; i = (i + 1) % parts.size()) {
    if (counts[i] == 0) continue;
    const int take = std::min(counts[i], 200 - pages);
    argv.push_back(parts[i]);
    argv.push_back(fmt::format("1-{}", take));
    pages += take;
  }
  argv.push_back("--");
  const std::string out = dir + "/two-hundred-pages.pdf";
  argv.push_back(out);
  if (!bench::run_here(argv).ok) return {};
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--child")
    return child_main(argv[2], std::stof(argv[3]), argv[4], argc == 6 ? std::atoi(argv[5]) : 1);
  // --in-process: only the in-process rows (quicker, for comparing a change).
  const bool in_process_only = argc > 1 && std::string(argv[1]) == "--in-process";
  if (in_process_only) --argc, ++argv;
  // Before anything starts a thread or a process, so that all of them inherit it.
  const int cpu = bench::pin_to_one_processor();
  bench::Spawner spawn;
  spawn.start();
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::vector<std::string> pdfs;
  for (int i = 2; i < argc; ++i) pdfs.push_back(argv[i]);
  std::string tmp;
  if (pdfs.empty()) {
    const std::string dir = std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/pdf/";
    for (const char* name :
         {"etude.pdf", "etude-rotated.pdf", "etude-cropped.pdf", "wrap.pdf", "score-20.pdf", "drawn-kinds.pdf"})
      pdfs.push_back(dir + name);
    std::string t = (std::filesystem::temp_directory_path() / "tessaline-bench-XXXXXX").string();
    if (::mkdtemp(t.data())) tmp = t;
    const std::string long_doc = tmp.empty() ? std::string() : make_long_document(pdfs, tmp);
    if (long_doc.empty())
      std::fprintf(stderr, "qpdf could not make the 200-page document; left out\n");
    else
      pdfs.push_back(long_doc);
  }
  fmt::print("{} runs a side, alternating; median [lowest-highest]; ratio = ours / reference per run\n", runs);
  if (cpu >= 0)
    fmt::print("every side, thread and child process runs on processor {}\n", cpu);
  else
    fmt::print("not bound to one processor: the two sides may run on processors of unequal speed\n");
  for (const auto& pdf : pdfs) {
    const auto bytes = bench::read_file(pdf);
    if (bytes.empty()) {
      std::fprintf(stderr, "cannot read %s\n", pdf.c_str());
      return 1;
    }
    const int pages = page_count(bytes);
    // Held once, as the application holds an open file: a copy made in each run would be work
    // the reference, reading the same bytes in place, does not do.
    const base::SharedBytes held(bytes);
    for (float scale : {2.0f, 4.0f}) {
      const std::string s = fmt::format("{}", scale);
      const std::string dpi = fmt::format("{}", 72 * scale);
      // Warm both sides once: the file cache, the allocator, the code.
      ours_first_page(held, scale);
      wait_engine_free();
      ref_run(bytes, scale, false);
      Row first{"first page, in process", {}}, all{"whole document, in process", {}};
      Row first_cpu{"  its processor time", {}}, all_cpu{"  its processor time", {}};
      Row first_thread{"  reference on a thread", {}}, first_thread_cpu{"  its processor time", {}};
      RefThread ref_thread;
      ref_thread.run([&] { ref_run(bytes, scale, false); });
      Row first_fresh{"first page, fresh process", {}, 1}, all_fresh{"whole document, fresh process", {}, 1};
      Row peak{"peak memory, drained at once", {}, 1}, slow{"peak memory, drained slowly", {}, 1};
      Row peak_ref{"peak memory, drained at once", {}, 1};
      Row mutool_first{"first page, mutool draw", {}, 1}, mutool_all{"whole document, mutool draw", {}, 1};
      // The in-process runs come first, all together: a fresh process started between two runs
      // would leave the processor's caches cold for whichever side ran next. Within a run the side
      // that goes first alternates, so that neither always follows the other.
      for (int i = 0; i < runs; ++i) {
        double o = 0, oc = 0, r = 0, rc = 0, rt = 0, rtc = 0;
        auto time_ours_first = [&] {
          const auto t = Clock::now();
          const double c = bench::cpu_ms();
          FirstImage at;
          ours_first_page(held, scale, &at);
          wait_engine_free();
          o = std::chrono::duration<double, std::milli>(at.at - t).count();
          oc = at.cpu - c;
        };
        // The reference until its page is drawn, as ours until its image is sent: neither side's
        // closing of the document is counted.
        auto time_ref_first = [&] {
          auto t = Clock::now();
          double c = bench::cpu_ms();
          Drawn at;
          ref_run(bytes, scale, false, &at);
          r = std::chrono::duration<double, std::milli>(at.at - t).count();
          rc = at.cpu - c;
          t = Clock::now();
          c = bench::cpu_ms();
          ref_thread.run([&] { ref_run(bytes, scale, false, &at); });
          rt = std::chrono::duration<double, std::milli>(at.at - t).count();
          rtc = at.cpu - c;
        };
        bench::in_turn(i, time_ours_first, time_ref_first);
        first.p.add(o, r);
        first_cpu.p.add(oc, rc);
        first_thread.p.add(o, rt);
        first_thread_cpu.p.add(oc, rtc);

        auto time_ours_all = [&] {
          const auto t = Clock::now();
          const double c = bench::cpu_ms();
          Drawn at;
          ours_all_pages(held, scale, &at);
          o = std::chrono::duration<double, std::milli>(at.at - t).count();  // the frame has every page
          wait_engine_free();  // the job's own ending (closing the document) is its work too
          oc = bench::cpu_ms() - c;
        };
        // Wall time until every page is drawn (ours: until the drain has every page), processor
        // time with the closing on both sides.
        auto time_ref_all = [&] {
          const auto t = Clock::now();
          const double c = bench::cpu_ms();
          Drawn at;
          ref_run(bytes, scale, true, &at);
          r = std::chrono::duration<double, std::milli>(at.at - t).count();
          rc = bench::cpu_ms() - c;
        };
        bench::in_turn(i, time_ours_all, time_ref_all);
        all.p.add(o, r);
        all_cpu.p.add(oc, rc);
      }
      for (int i = 0; i < runs && !in_process_only; ++i) {
        const bool ours_first = i % 2 == 0;
        auto of = ours_first ? spawn.run({self, "--child", "ours-first", s, pdf}) : bench::ProcessRun{};
        auto rf = spawn.run({self, "--child", "ref-first", s, pdf});
        if (!ours_first) of = spawn.run({self, "--child", "ours-first", s, pdf});
        first_fresh.p.add(of.ms, rf.ms);
        auto oa = ours_first ? spawn.run({self, "--child", "ours-all", s, pdf}) : bench::ProcessRun{};
        auto ra = spawn.run({self, "--child", "ref-all", s, pdf});
        if (!ours_first) oa = spawn.run({self, "--child", "ours-all", s, pdf});
        all_fresh.p.add(oa.ms, ra.ms);
        auto m1 = spawn.run({"mutool", "draw", "-q", "-r", dpi, pdf, "1"});
        auto ma = spawn.run({"mutool", "draw", "-q", "-r", dpi, pdf});
        mutool_first.p.add(of.ms, m1.ms);
        mutool_all.p.add(oa.ms, ma.ms);
        peak.p.add(oa.peak_mb, ma.peak_mb);
        peak_ref.p.add(oa.peak_mb, ra.peak_mb);
        if (i < 3) {  // slow by design: three runs are enough to see the bound
          auto os = spawn.run({self, "--child", "ours-slow", s, pdf});
          slow.p.add(os.peak_mb, ma.peak_mb);
        }
      }
      auto size = render_size({612, 792}, scale);
      fmt::print("\n{} ({} pages) at {} dpi ({}x{} pixels a letter page)\n",
                 std::filesystem::path(pdf).filename().string(), pages, dpi, size->first, size->second);
      fmt::print("  {:<28} {:>24} {:>24} {:>20}\n", "", "ours", "MuPDF (same work)", "ratio");
      print_row(first, " ms");
      print_row(first_cpu, " ms");
      print_row(first_thread, " ms");
      print_row(first_thread_cpu, " ms");
      print_row(all, " ms");
      print_row(all_cpu, " ms");
      if (in_process_only) continue;
      print_row(first_fresh, " ms");
      print_row(all_fresh, " ms");
      print_row(peak_ref, " MB");
      fmt::print("  {:<28} {:>24} {:>24} {:>20}\n", "", "ours", "mutool draw", "ratio");
      print_row(peak, " MB");
      print_row(slow, " MB");
      print_row(mutool_first, " ms");
      print_row(mutool_all, " ms");
    }
  }
  if (!tmp.empty()) std::filesystem::remove_all(tmp);
  return 0;
}
