// Score library benchmarks. Each comparison runs the same work in the same state on both sides
// and alternates them run by run; figures are medians with the spread (min and max) of the runs.
//   tessaline_bench_library            run everything
//   tessaline_bench_library --hub-only the hub's frames alone
//   tessaline_bench_library --scan D   one tracked-folder scan of D (used as a fresh process)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/library/library_hub_bench.hpp"
#include "bench/support/measure.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/manifest.hpp"
#include "shared/src/library/query.hpp"
#include "shared/src/library/sync.hpp"

namespace lib = shared::library;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Stats {
  double median, min, max;
};
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}
std::string show(const Stats& s) { return fmt::format("{:.3f} ms (min {:.3f}, max {:.3f})", s.median, s.min, s.max); }

lib::UserLibraryManifest generated(int n) {
  auto m = lib::UserLibraryManifest::new_("bench");
  const char* forms[] = {"Sonata", "Étude", "Nocturne", "Prelude", "Waltz", "Mazurka", "Fugue", "Suite"};
  const char* people[] = {"Frédéric Chopin", "Johann Sebastian Bach", "Ludwig van Beethoven", "Fernando Sor"};
  const char* keys[] = {"D minor", "C major", "Eb major", "F# minor", "d-moll"};
  for (int i = 0; i < n; ++i) {
    auto r = lib::ScoreRecord::new_("score_" + std::to_string(i), fmt::format("/scores/{}/piece {}.pdf", i % 50, i),
                                    lib::sha256_hex(std::to_string(i)));
    r.title = fmt::format("{} No. {} Op. {}", forms[i % 8], i % 24 + 1, i % 70 + 1);
    r.composers = {people[i % 4]};
    r.genres = {i % 3 ? "Romantic" : "Baroque"};
    r.tags = {fmt::format("tag{}", i % 17), "practice"};
    r.key_signature = keys[i % 5];
    r.notes = i % 9 ? "" : "Fingering from the second edition";
    m.scores.push_back(std::move(r));
  }
  return m;
}

std::string python_load_times(const fs::path& file, int runs) {
  std::string cmd = fmt::format(
      "python3 -c \"import json,time,sys\nt=[]\nfor _ in range({}):\n s=time.perf_counter(); "
      "json.load(open(sys.argv[1]));"
      " t.append((time.perf_counter()-s)*1000)\nprint(' '.join(str(x) for x in t))\" {}",
      runs, file.string());
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  if (p) pclose(p);
  return out;
}

double run_process(const std::vector<std::string>& argv) {
  auto t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return ms_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--scan") {
    lib::WatchedDirectoryRoot root{"r", argv[2], "d", true, true, std::nullopt, 0};
    auto files = lib::DirectorySyncEngine(root).list_files({});
    std::printf("%zu\n", files ? files->size() : 0);
    return files ? 0 : 1;
  }

  bench::pin_to_one_processor();
  auto m = generated(10000);
  // 0. The hub's Library face over the 10,000 scores.
  library_bench::hub_frames(m, 40);
  if (argc == 2 && std::string(argv[1]) == "--hub-only") return 0;
  // 1. Search per keystroke: "sonata d minor" typed one character at a time.
  {
    std::string typed = "sonata d minor";
    std::vector<double> per_key;
    for (int round = 0; round < 5; ++round)
      for (size_t k = 1; k <= typed.size(); ++k) {
        lib::LibraryFilter f;
        f.search_text = typed.substr(0, k);
        auto t0 = Clock::now();
        auto hits = lib::LibraryQueryEngine::query(m.scores, f, {});
        per_key.push_back(ms_since(t0));
        if (hits.size() > m.scores.size()) return 1;
      }
    std::printf("query, 10,000 scores, per keystroke of \"%s\": %s (target < 5 ms)\n", typed.c_str(),
                show(stats(per_key)).c_str());
  }
  if (argc == 2 && std::string(argv[1]) == "--query-only") return 0;
  // 2. Loading library.json: ours in process, Python's json.load in its own warm process, both
  // timed around reading and parsing the file alone, alternated round by round.
  fs::path dir = fs::temp_directory_path() / fmt::format("tessaline_bench_library_{}", getpid());
  fs::create_directories(dir);
  fs::path file = dir / "library.json";
  {
    auto text = lib::write_manifest(m, true);
    std::ofstream(file) << *text;
    std::vector<double> ours, theirs;
    for (int round = 0; round < 15; ++round) {
      // Both sides read the file and parse it inside the timing.
      auto t0 = Clock::now();
      std::ifstream in(file, std::ios::binary);
      std::string t{std::istreambuf_iterator<char>(in), {}};
      auto back = lib::read_manifest_text(t);
      ours.push_back(ms_since(t0));
      if (!back) return 1;
      std::string py = python_load_times(file, 1);
      if (!py.empty()) theirs.push_back(std::stod(py));
    }
    if (theirs.size() != ours.size()) return 1;
    // Each round's two loads ran back to back, so their ratio is less exposed to the machine's
    // load changing between rounds than the ratio of the medians.
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / theirs[i]);
    auto o = stats(ours), p = stats(theirs), q = stats(ratios);
    std::printf(
        "load library.json (%.1f MB), ours: %s; Python json.load: %s; ratio of medians %.2f; per-round ratio %.2f "
        "(min %.2f, max %.2f) (target <= 1)\n",
        double(fs::file_size(file)) / 1e6, show(o).c_str(), show(p).c_str(), o.median / p.median, q.median, q.min,
        q.max);
  }
  // 3. Scanning a tracked folder of 2,000 PDFs, cold (no stored digests): our scan as a fresh
  // process against find with sha256sum as a fresh process, alternated.
  {
    fs::path scores = dir / "scores";
    for (int i = 0; i < 2000; ++i) {
      fs::path p = scores / fmt::format("set{}", i % 20) / fmt::format("piece {}.pdf", i);
      fs::create_directories(p.parent_path());
      std::ofstream f(p, std::ios::binary);
      std::string body(20000 + (i % 7) * 3000, char('a' + i % 26));
      f << "%PDF-1.4\n" << body << i;
    }
    std::vector<double> ours, theirs;
    std::string self = fs::canonical("/proc/self/exe").string();
    for (int round = 0; round < 7; ++round) {
      ours.push_back(run_process({self, "--scan", scores.string()}));
      theirs.push_back(run_process({"find", scores.string(), "-name", "*.pdf", "-exec", "sha256sum", "{}", "+"}));
    }
    auto o = stats(ours), t = stats(theirs);
    std::printf("scan 2,000 PDFs (fresh processes), ours: %s; find + sha256sum: %s; ratio %.2f\n", show(o).c_str(),
                show(t).c_str(), o.median / t.median);
  }
  fs::remove_all(dir);
  return 0;
}
