#pragma once
// Long scores for the benchmarks: the pages of a PDF repeated into one file, or the first pages of
// a score of distinct pages.
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "bench/support/measure.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace bench_support {

// The pages of `pdf` over and over, in order, as one file of `count` pages (none when `pdf` has
// none).
inline std::vector<uint8_t> pages_to_count(const std::vector<uint8_t>& pdf, int count) {
  QPDF source;
  source.processMemoryFile("source.pdf", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDF out;
  out.emptyPDF();
  QPDFPageDocumentHelper into(out);
  auto pages = QPDFPageDocumentHelper(source).getAllPages();
  for (int k = 0; k < count && !pages.empty(); ++k) into.addPage(pages[std::size_t(k) % pages.size()], false);
  QPDFWriter w(out);
  w.setOutputMemory();
  w.write();
  std::unique_ptr<Buffer> b(w.getBuffer());
  return {b->getBuffer(), b->getBuffer() + b->getSize()};
}

// How many pages `pdf` holds.
inline int page_total(const std::vector<uint8_t>& pdf) {
  QPDF source;
  source.processMemoryFile("source.pdf", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  return static_cast<int>(QPDFPageDocumentHelper(source).getAllPages().size());
}

// The pages of `pdf` `times` times over, in order, as one file.
inline std::vector<uint8_t> repeated_pages(const std::vector<uint8_t>& pdf, int times) {
  QPDF source;
  source.processMemoryFile("source.pdf", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  return pages_to_count(pdf, times * source.getRoot().getKey("/Pages").getKey("/Count").getIntValueAsInt());
}

// The bytes of a score of at least `pages` distinct pages: the one `named`, or one that
// bench/support/distinct_score.py of the checkout `source_dir` makes into `dir` when none is
// named; none (said on standard error) when it cannot be read or holds fewer pages.
inline std::vector<uint8_t> distinct_pages(const std::string& named, int pages, const std::filesystem::path& dir,
                                           const std::filesystem::path& source_dir) {
  std::string source = named;
  if (source.empty()) {
    source = (dir / "distinct.pdf").string();
    bench::run({"python3", (source_dir / "bench" / "support" / "distinct_score.py").string(), std::to_string(pages),
                source});
  }
  std::vector<uint8_t> bytes = bench::read_file(source);
  if (bytes.empty() || page_total(bytes) < pages) {
    std::fprintf(stderr, "%s could not be read or holds fewer than %d distinct pages\n", source.c_str(), pages);
    return {};
  }
  return bytes;
}

// What the page benches are given: [runs] [score.pdf] [scale]. Runs are at least 5; no score means
// one of distinct pages made for the run; the scale is pixels per point (2, the board's at 100 %).
struct PageBenchArgs {
  int runs = 0;
  std::string score;
  float scale = 2;
};
inline PageBenchArgs page_bench_args(int argc, char** argv, int default_runs) {
  PageBenchArgs a;
  a.runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : default_runs;
  a.score = argc > 2 ? argv[2] : std::string();
  a.scale = argc > 3 ? std::max(0.1f, std::strtof(argv[3], nullptr)) : 2.0f;
  return a;
}

// The score of a page bench: the one named, or one of at least `pages` distinct pages made in a
// folder of this process's own (removed once it is read); none when it cannot be had.
inline std::vector<uint8_t> page_bench_score(const PageBenchArgs& a, int pages, const std::string& bench_name,
                                             const std::filesystem::path& source_dir) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tessaline-" + bench_name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<uint8_t> bytes = distinct_pages(a.score, pages, dir, source_dir);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return bytes;
}

}  // namespace bench_support
