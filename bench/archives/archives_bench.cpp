// Library archives and forScore collections against Python's own modules doing the same work:
//   export      200 PDFs (2.5 MB each, 500 MB) into a library archive, read as the library
//               worker reads them, against zipfile writing the same files stored (we also hash
//               every PDF, write the records, and wait for the archive to be on disk);
//   staging     that archive's PDFs placed in an empty folder (verified against their digests),
//               against zipfile's extractall of the same archive;
//   4sc         a 50 MB score container unpacked, against gzip.decompress and plistlib.loads;
//   csv         an index of 100,000 rows read into records, against csv.reader over the text.
// Python runs as one process for the whole benchmark and times each call inside itself with
// perf_counter, so neither its start nor its imports are counted; our side is timed around the
// call in this process. Both are pinned to the processor this process starts on, the side that
// goes first changes run by run, and each figure is a median with its spread; the ratio is ours
// over Python's of the same run.
//
//   tessaline_bench_archives [--runs N] [--pdfs N] [--pdf-mb N] [--dir folder] [--only part]
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "client/src/archives/forscore_index.hpp"
#include "client/src/archives/forscore_plist.hpp"
#include "client/src/archives/tspak.hpp"
#include "client/src/library/worker.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/manifest.hpp"

namespace ar = client::archives;
namespace lib = shared::library;
namespace fs = std::filesystem;

namespace {

// The reference: reads one command a line, answers the seconds the call took.
constexpr const char* kPython = R"(import sys, time, zipfile, gzip, plistlib, csv, os, shutil
for line in sys.stdin:
    f = line.rstrip('\n').split('\t')
    if f[0] == 'export':
        names = f[2:]
        t = time.perf_counter()
        with zipfile.ZipFile(f[1], 'w', zipfile.ZIP_STORED) as z:
            for n in names:
                z.write(n, 'scores/' + os.path.basename(n))
        d = time.perf_counter() - t
    elif f[0] == 'extract':
        t = time.perf_counter()
        with zipfile.ZipFile(f[1]) as z:
            z.extractall(f[2])
        d = time.perf_counter() - t
    elif f[0] == '4sc':
        data = open(f[1], 'rb').read()
        t = time.perf_counter()
        v = plistlib.loads(gzip.decompress(data))
        d = time.perf_counter() - t
    elif f[0] == 'csv':
        text = open(f[1], encoding='utf-8').read()
        t = time.perf_counter()
        rows = list(csv.reader(text.splitlines()))
        d = time.perf_counter() - t
    elif f[0] == 'write4sc':
        blob = os.urandom(int(f[2]))
        value = {'pdfData': b'%PDF-1.4\n' + blob, 'Big.pdf|title': 'Big', 'Big.pdf|composer': 'Ortega'}
        open(f[1], 'wb').write(gzip.compress(plistlib.dumps(value, fmt=plistlib.FMT_BINARY), compresslevel=6))
        d = 0
    sys.stdout.write('%.9f\n' % d)
    sys.stdout.flush()
)";

class Python {
 public:
  Python() {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    std::fflush(stdout);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execlp("python3", "python3", "-c", kPython, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = ::fdopen(in[1], "w");
    from_ = ::fdopen(out[0], "r");
  }
  ~Python() {
    if (to_) std::fclose(to_);
    if (from_) std::fclose(from_);
    int st = 0;
    if (pid_ > 0) ::waitpid(pid_, &st, 0);
  }
  // The milliseconds the call took inside Python; negative when it did not answer.
  double call(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
    std::fprintf(to_, "%s\n", line.c_str());
    std::fflush(to_);
    char buf[64];
    if (!std::fgets(buf, sizeof buf, from_)) return -1;
    return std::atof(buf) * 1e3;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
};

void report(const char* name, const bench::Paired& p) {
  std::printf("%-8s ours %s ms  python %s ms  ratio %s\n", name, bench::show(bench::spread(p.ours), 1).c_str(),
              bench::show(bench::spread(p.ref), 1).c_str(), bench::show(p.ratio(), 2).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5, pdfs = 200;
  std::string only;  // "export", "staging", "4sc" or "csv": that one alone (with what it needs)
  double pdf_mb = 2.5;
  fs::path dir = fs::temp_directory_path() / fmt::format("tessaline-archives-bench-{}", ::getpid());
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pdfs")) pdfs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--pdf-mb")) pdf_mb = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--dir")) dir = argv[i + 1];
    if (!std::strcmp(argv[i], "--only")) only = argv[i + 1];
  }
  const int cpu = bench::pin_to_one_processor();
  std::printf("pinned to processor %d; %d runs; %d PDFs of %.1f MB\n", cpu, runs, pdfs, pdf_mb);
  fs::remove_all(dir);
  fs::create_directories(dir / "pdfs");
  Python python;  // started after pinning: it runs on the same processor

  // The library: PDFs of random bytes (nothing to gain from compressing), one record each.
  auto manifest = lib::UserLibraryManifest::new_("bench");
  std::mt19937_64 rng(7);
  std::vector<std::string> paths;
  const std::size_t size = std::size_t(pdf_mb * 1e6);
  const bool files = only.empty() || only == "export" || only == "staging";
  for (int i = 0; files && i < pdfs; ++i) {
    std::string bytes = "%PDF-1.4\n";
    bytes.resize(size);
    for (std::size_t k = 9; k + 8 <= size; k += 8) {
      const uint64_t v = rng();
      std::memcpy(bytes.data() + k, &v, 8);
    }
    const fs::path p = dir / "pdfs" / fmt::format("Score {:03}.pdf", i);
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    paths.push_back(p.string());
    auto r = lib::ScoreRecord::new_(fmt::format("s{}", i), p.string(), "");
    r.title = fmt::format("Score {}", i);
    manifest.scores.push_back(std::move(r));
  }
  // The library worker's own reader of score files.
  ar::ReadPdf read_pdf = [](const lib::ScoreRecord& r) { return client::library::read_score_file(r, 262'144'000); };
  ar::ReadAnnotations no_annotations = [](const lib::ScoreRecord&, const std::string&) {
    return std::optional<ar::Bytes>();
  };

  bench::Paired exporting, staging, container, index;
  const fs::path archive = dir / "Library.tspak", reference = dir / "reference.zip";
  std::vector<std::string> export_cmd{"export", reference.string()};
  export_cmd.insert(export_cmd.end(), paths.begin(), paths.end());
  for (int run = 0; files && run < runs; ++run) {
    double o = 0, r = 0;
    bench::in_turn(
        run,
        [&] {
          fs::remove(archive);
          const auto t = bench::Clock::now();
          auto done = ar::export_library_to_path(manifest, archive, {}, read_pdf, no_annotations);
          o = bench::ms_since(t);
          if (!done) std::fprintf(stderr, "export: %s\n", done.error().c_str());
        },
        [&] {
          fs::remove(reference);
          r = python.call(export_cmd);
        });
    exporting.add(o, r);
  }
  if (files) report("export", exporting);

  ar::Transcode same = [](std::span<const uint8_t> b, ar::ZorvLayout) {
    return std::optional<ar::Bytes>(ar::Bytes(b.begin(), b.end()));
  };
  for (int run = 0; files && (only.empty() || only == "staging") && run < runs; ++run) {
    double o = 0, r = 0;
    fs::remove_all(dir / "staged");
    fs::remove_all(dir / "extracted");
    bench::in_turn(
        run,
        [&] {
          const auto t = bench::Clock::now();
          auto staged = ar::stage_tspak(archive, dir / "staged", {}, ar::ConflictPolicy::KeepMine, std::nullopt, same,
                                        ar::staging_limits());
          o = bench::ms_since(t);
          if (auto* e = std::get_if<ar::TspakError>(&staged)) std::fprintf(stderr, "staging: %s\n", e->message().c_str());
        },
        [&] { r = python.call({"extract", archive.string(), (dir / "extracted").string()}); });
    staging.add(o, r);
  }
  if (!staging.ours.empty()) report("staging", staging);
  fs::remove_all(dir / "staged");
  fs::remove_all(dir / "extracted");
  fs::remove_all(dir / "pdfs");

  const fs::path big = dir / "Big.4sc";
  if (only.empty() || only == "4sc") python.call({"write4sc", big.string(), "50000000"});
  const auto big_bytes = bench::read_file(big.string());
  for (int run = 0; (only.empty() || only == "4sc") && run < runs; ++run) {
    double o = 0, r = 0;
    bench::in_turn(
        run,
        [&] {
          uint64_t total = 0;
          const auto t = bench::Clock::now();
          auto item = ar::unpack_4sc_with(big_bytes, ar::staging_limits(), total, "Big.4sc");
          o = bench::ms_since(t);
          if (auto* e = std::get_if<ar::ForscoreImportError>(&item)) std::fprintf(stderr, "4sc: %s\n", e->message().c_str());
        },
        [&] { r = python.call({"4sc", big.string()}); });
    container.add(o, r);
  }
  if (!container.ours.empty()) report("4sc", container);

  std::string csv = "Title,Composer,Genre,Tags,Rating,Difficulty,Time,Key,Page,Reference\r\n";
  for (int i = 0; i < 100'000; ++i)
    csv += fmt::format("\"Song {}, live\",Ortega; Novák,Jazz,\"jazz, swing\",{},{},{}:{:02},D minor,{},Song {}.pdf\r\n",
                       i, i % 6, i % 5, i % 60, i % 60, i % 9 + 1, i);
  const fs::path index_file = dir / "index.csv";
  std::ofstream(index_file, std::ios::binary) << csv;
  for (int run = 0; (only.empty() || only == "csv") && run < runs; ++run) {
    double o = 0, r = 0;
    bench::in_turn(
        run,
        [&] {
          const auto t = bench::Clock::now();
          auto rows = ar::parse_csv(csv);
          o = bench::ms_since(t);
          if (rows.size() != 100'000) std::fprintf(stderr, "csv: %zu rows\n", rows.size());
        },
        [&] { r = python.call({"csv", index_file.string()}); });
    index.add(o, r);
  }
  if (!index.ours.empty()) report("csv", index);
  fs::remove_all(dir);
  return 0;
}
