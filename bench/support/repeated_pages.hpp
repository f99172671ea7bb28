#pragma once
// A long score for the benchmarks: the pages of a PDF repeated into one file.
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdint>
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

}  // namespace bench_support
