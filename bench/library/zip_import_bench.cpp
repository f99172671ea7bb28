// A plain ZIP of PDFs imported into the library: extract_zip writing every PDF of an archive of
// 1,000, 8,000 and 65,536 small PDFs (a few hundred bytes each, deflated, in 16 folders) into an
// empty folder, against Python's zipfile extractall of the same archive into another empty folder.
// Python runs as one process for the whole benchmark and times each call inside itself with
// perf_counter, so neither its start nor its imports are counted; our side is timed around the
// call in this process. Both are pinned to the processor this process starts on, the side that goes
// first changes run by run, and each figure is a median with its spread (min to max); the ratio is
// ours over Python's of the same run. The time an entry must stay flat from size to size: the
// import is linear in the entries.
//
//   tessaline_bench_zip_import [runs, default 5] [folder, default a temporary one]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "shared/src/library/archive_import.hpp"

namespace fs = std::filesystem;

namespace {

// The archive of `entries` PDFs, written by Python's zipfile (deflated).
bool make_archive(const fs::path& zip, int entries) {
  const std::string script = fmt::format(
      "import zipfile\n"
      "z = zipfile.ZipFile('{}', 'w', zipfile.ZIP_DEFLATED)\n"
      "for i in range({}):\n"
      "    body = b'%PDF-1.4\\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>"
      "endobj\\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>endobj\\n% score ' + str(i).encode() + "
      "b'\\ntrailer<</Root 1 0 R>>\\n%%EOF\\n'\n"
      "    z.writestr('set/part%d/score%05d.pdf' % (i % 16, i), body)\n"
      "z.close()\n",
      zip.string(), entries);
  const fs::path py = zip.parent_path() / "make.py";
  std::FILE* f = std::fopen(py.c_str(), "w");
  if (!f) return false;
  std::fputs(script.c_str(), f);
  std::fclose(f);
  return std::system(fmt::format("python3 '{}'", py.string()).c_str()) == 0;
}

// One Python process that extracts an archive per line of "zip<TAB>folder" and answers with the
// seconds extractall took.
struct PythonSide {
  std::FILE* to = nullptr;
  std::FILE* from = nullptr;
  pid_t pid = -1;
  bool start() {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      const char* code =
          "import sys, time, zipfile\n"
          "for line in sys.stdin:\n"
          "    a, d = line.rstrip('\\n').split('\\t')\n"
          "    t = time.perf_counter()\n"
          "    with zipfile.ZipFile(a) as z: z.extractall(d)\n"
          "    print(time.perf_counter() - t, flush=True)\n";
      ::execlp("python3", "python3", "-c", code, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to = ::fdopen(in[1], "w");
    from = ::fdopen(out[0], "r");
    return pid > 0 && to && from;
  }
  double extract_ms(const fs::path& zip, const fs::path& dest) {
    std::fprintf(to, "%s\t%s\n", zip.c_str(), dest.c_str());
    std::fflush(to);
    double secs = -1;
    if (std::fscanf(from, "%lf", &secs) != 1) return -1;
    return secs * 1e3;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path root = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / fmt::format("zip-import-{}", ::getpid());
  fs::create_directories(root);
  const int cpu = bench::pin_to_one_processor();
  PythonSide python;
  if (!python.start()) {
    std::fprintf(stderr, "python3 could not be started\n");
    return 1;
  }
  std::printf("pinned to processor %d; %d runs; times in ms, median [min-max]\n", cpu, runs);
  std::printf("%8s %24s %24s %22s %14s\n", "entries", "extract_zip", "zipfile extractall", "ours/Python", "us an entry");
  for (const int entries : {1'000, 8'000, 65'536}) {
    const fs::path zip = root / fmt::format("scores-{}.zip", entries);
    if (!make_archive(zip, entries)) {
      std::fprintf(stderr, "the archive of %d entries could not be made\n", entries);
      return 1;
    }
    bench::Paired times;
    for (int run = 0; run < runs; ++run) {
      const fs::path ours_dir = root / fmt::format("ours-{}-{}", entries, run);
      const fs::path ref_dir = root / fmt::format("ref-{}-{}", entries, run);
      double ours = 0, ref = 0;
      bool ok = true;
      bench::in_turn(
          run,
          [&] {
            const auto t = bench::Clock::now();
            auto got = shared::library::extract_zip(zip.string(), ours_dir.string());
            ours = bench::ms_since(t);
            ok = ok && got && got->paths.size() == static_cast<std::size_t>(entries);
          },
          [&] { ref = python.extract_ms(zip, ref_dir); });
      if (!ok || ref < 0) {
        std::fprintf(stderr, "run %d of %d entries failed\n", run, entries);
        return 1;
      }
      times.add(ours, ref);
      fs::remove_all(ours_dir);
      fs::remove_all(ref_dir);
    }
    const auto ours = bench::spread(times.ours);
    std::printf("%8d %24s %24s %22s %14.1f\n", entries, bench::show(ours, 0).c_str(),
                bench::show(bench::spread(times.ref), 0).c_str(), bench::show(times.ratio()).c_str(),
                ours.median * 1e3 / entries);
    fs::remove(zip);
  }
  fs::remove_all(root);
  return 0;
}
