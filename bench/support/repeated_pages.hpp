#pragma once
// Long scores for the benchmarks: the pages of a PDF repeated into one file, or the first pages of
// a score of distinct pages.
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "bench/support/measure.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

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

}  // namespace bench_support
