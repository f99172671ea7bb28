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

// The pages of `pdf` `times` times over, in order, as one file.
inline std::vector<uint8_t> repeated_pages(const std::vector<uint8_t>& pdf, int times) {
  QPDF source;
  source.processMemoryFile("source.pdf", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDF out;
  out.emptyPDF();
  QPDFPageDocumentHelper into(out);
  for (int k = 0; k < times; ++k)
    for (auto& page : QPDFPageDocumentHelper(source).getAllPages()) into.addPage(page, false);
  QPDFWriter w(out);
  w.setOutputMemory();
  w.write();
  std::unique_ptr<Buffer> b(w.getBuffer());
  return {b->getBuffer(), b->getBuffer() + b->getSize()};
}

}  // namespace bench_support
