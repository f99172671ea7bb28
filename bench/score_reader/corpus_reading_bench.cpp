// The reading corpus read against MuPDF's text extraction of the same pages (`mutool draw -F
// stext`), every PDF of score_reader/tests/corpus read whole: loaded, interpreted, the scene built
// and every page read, against MuPDF opening it and extracting the structured text of every page.
//
// 1. Warm, in this process: both sides start from the file's bytes in memory, after one untimed
//    pass over the corpus each; ours is ScorePdf::load and read_score, MuPDF's is
//    fz_open_document_with_stream and fz_new_stext_page_from_page_number for every page.
// 2. Fresh processes: a fresh process of the whole-score reading benchmark (which links no MuPDF)
//    reading the file against a fresh `mutool draw -F stext -o /dev/null` of it, each paying its
//    own start (most of what is timed on pieces of one or two pages).
// Everything is pinned to the one processor the benchmark starts on. The two sides alternate file
// by file (which goes first changes each time), and the runs repeat the whole corpus.
//
// Printed per engraver and for the whole corpus: the time of one pass over its files, medians
// with [lowest-highest] over the runs in milliseconds, and the ratio ours / MuPDF of each run as
// its median and range.
//
// Usage: tessaline_corpus_reading_bench [runs]
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/score_reader/corpus_reading_bench.hpp"
#include "bench/support/measure.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

namespace {

struct Piece {
  std::string path;
  std::string engraver;  // the part of the file name before the first "-"
  std::vector<uint8_t> bytes;
};

// The bars read, 0 when the file did not load or a page gave no reading.
std::size_t read_in_process(const std::vector<uint8_t>& bytes) {
  auto pdf = score_reader::pdf::ScorePdf::load(bytes);
  if (!pdf) return 0;
  auto pages = score_reader::page_reading::read_score(*pdf);
  std::size_t bars = 0;
  for (const auto& p : pages) bars += p.measures.size();
  return pages.size() == pdf->page_count() ? bars : 0;
}

using Side = std::function<bool(const Piece&, double&)>;

// Runs both sides over the corpus `runs` times, alternating file by file, and prints the passes.
bool compare(const std::vector<Piece>& pieces, int runs, const Side& ours, const Side& ref) {
  std::map<std::string, bench::Paired> by_engraver;
  bench::Paired whole;
  int turn = 0;
  for (int r = 0; r < runs; ++r) {
    std::map<std::string, std::pair<double, double>> pass;
    for (const Piece& p : pieces) {
      double o = 0, m = 0;
      bool ok_o = false, ok_m = false;
      bench::in_turn(
          turn++, [&] { ok_o = ours(p, o); }, [&] { ok_m = ref(p, m); });
      if (!ok_o || !ok_m) {
        fmt::print("{}: a run failed (ours {}, MuPDF {})\n", p.path, ok_o, ok_m);
        return false;
      }
      pass[p.engraver].first += o;
      pass[p.engraver].second += m;
    }
    double o = 0, m = 0;
    for (const auto& [name, t] : pass) {
      by_engraver[name].add(t.first, t.second);
      o += t.first;
      m += t.second;
    }
    whole.add(o, m);
  }
  auto line = [](const std::string& what, const bench::Paired& t) {
    fmt::print("  {:10} ours {} ms, MuPDF {} ms, ratio {}\n", what, bench::show(bench::spread(t.ours)),
               bench::show(bench::spread(t.ref)), bench::show(t.ratio(), 3));
  };
  for (const auto& [name, t] : by_engraver) line(name, t);
  line("all", whole);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int cpu = bench::pin_to_one_processor();
  bench::Spawner spawn;
  spawn.start();
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
  const std::string reader = TESSALINE_READING_SIDE;
  const std::filesystem::path corpus = std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/corpus";
  std::vector<Piece> pieces;
  for (const auto& e : std::filesystem::directory_iterator(corpus))
    if (e.path().extension() == ".pdf") {
      const std::string stem = e.path().stem().string();
      pieces.push_back({e.path().string(), stem.substr(0, stem.find('-')), bench::read_file(e.path().string())});
    }
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.path < b.path; });
  if (pieces.empty()) {
    fmt::print("no PDF in {}\n", corpus.string());
    return 1;
  }

  Side ours_here = [](const Piece& p, double& ms) {
    auto t0 = bench::Clock::now();
    const std::size_t bars = read_in_process(p.bytes);
    ms = bench::ms_since(t0);
    return bars > 0;
  };
  Side stext_here = [](const Piece& p, double& ms) {
    auto t0 = bench::Clock::now();
    const std::size_t blocks = corpus_reading_bench::stext_all(p.bytes);
    ms = bench::ms_since(t0);
    return blocks > 0;
  };
  for (const Piece& p : pieces) {
    double ms = 0;
    if (!ours_here(p, ms) || !stext_here(p, ms)) {
      fmt::print("{}: does not read\n", p.path);
      return 1;
    }
  }
  fmt::print("reading corpus, {} PDFs, pinned to processor {}, {} runs alternating file by file\n", pieces.size(), cpu,
             runs);
  fmt::print("warm, in this process: load and read_score against MuPDF's structured text of every page\n");
  if (!compare(pieces, runs, ours_here, stext_here)) return 1;

  Side ours_process = [&](const Piece& p, double& ms) {
    auto r = spawn.run({reader, "--read", p.path});
    ms = r.ms;
    return r.ok;
  };
  Side stext_process = [&](const Piece& p, double& ms) {
    auto r = spawn.run({"mutool", "draw", "-q", "-F", "stext", "-o", "/dev/null", p.path});
    ms = r.ms;
    return r.ok;
  };
  fmt::print("fresh process each: {} --read FILE against mutool draw -F stext -o /dev/null FILE\n",
             std::filesystem::path(reader).filename().string());
  return compare(pieces, runs, ours_process, stext_process) ? 0 : 1;
}
