// The reference side of the export benchmark (see references.hpp).
#include "bench/pdf_export/references.hpp"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <zlib.h>

namespace bench::pdf_export {

int mupdf_clean(const std::vector<uint8_t>& bytes, const char* out) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_stream* volatile stm = nullptr;
  pdf_document* volatile doc = nullptr;
  int failed = 0;
  fz_try(ctx) {
    stm = fz_open_memory(ctx, bytes.data(), bytes.size());
    doc = pdf_open_document_with_stream(ctx, stm);
    pdf_write_options opts = pdf_default_write_options;
    opts.do_garbage = 1;
    opts.do_compress = 1;
    pdf_save_document(ctx, doc, out, &opts);
  }
  fz_always(ctx) {
    pdf_drop_document(ctx, doc);
    fz_drop_stream(ctx, stm);
  }
  fz_catch(ctx) { failed = 1; }
  fz_drop_context(ctx);
  return failed;
}

// MuPDF opening the same plain-content file, deflating each page content stream with zlib at its
// fastest level through its own stream calls, and saving as above: the same content at the
// compression effort our export spends, where `mutool clean -gz` spends zlib's default effort.
int mupdf_fast_deflate(const std::vector<uint8_t>& bytes, const char* out) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_stream* volatile stm = nullptr;
  pdf_document* volatile doc = nullptr;
  int failed = 0;
  fz_try(ctx) {
    stm = fz_open_memory(ctx, bytes.data(), bytes.size());
    doc = pdf_open_document_with_stream(ctx, stm);
    for (int p = 0, n = pdf_count_pages(ctx, doc); p < n; ++p) {
      pdf_obj* contents = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, p), PDF_NAME(Contents));
      const int parts = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 1;
      for (int k = 0; k < parts; ++k) {
        pdf_obj* part = pdf_is_array(ctx, contents) ? pdf_array_get(ctx, contents, k) : contents;
        if (!pdf_is_stream(ctx, part) || pdf_dict_get(ctx, part, PDF_NAME(Filter))) continue;
        fz_buffer* plain = pdf_load_raw_stream(ctx, part);
        unsigned char* data = nullptr;
        const size_t len = fz_buffer_storage(ctx, plain, &data);
        uLongf size = compressBound(static_cast<uLong>(len));
        fz_buffer* packed = fz_new_buffer(ctx, size);
        compress2(packed->data, &size, data, static_cast<uLong>(len), Z_BEST_SPEED);
        packed->len = size;
        pdf_update_stream(ctx, doc, part, packed, 1);
        pdf_dict_put(ctx, part, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        fz_drop_buffer(ctx, packed);
        fz_drop_buffer(ctx, plain);
      }
    }
    pdf_write_options opts = pdf_default_write_options;
    opts.do_garbage = 1;
    opts.do_compress = 1;
    pdf_save_document(ctx, doc, out, &opts);
  }
  fz_always(ctx) {
    pdf_drop_document(ctx, doc);
    fz_drop_stream(ctx, stm);
  }
  fz_catch(ctx) { failed = 1; }
  fz_drop_context(ctx);
  return failed;
}

// Our exported file with the content streams of its pages stored plain (fonts and every other
// object as they are), written without compression: MuPDF saving this with garbage collection and
// compression deflates and writes the very content our export made, which is the same work as
// ours bar writing the operators. Made once, untimed. Empty on failure.
std::vector<uint8_t> plain_contents(const std::vector<uint8_t>& exported) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_stream* volatile stm = nullptr;
  pdf_document* volatile doc = nullptr;
  fz_buffer* volatile out = nullptr;
  fz_output* volatile o = nullptr;
  std::vector<uint8_t> bytes;
  fz_try(ctx) {
    stm = fz_open_memory(ctx, exported.data(), exported.size());
    doc = pdf_open_document_with_stream(ctx, stm);
    for (int p = 0, n = pdf_count_pages(ctx, doc); p < n; ++p) {
      pdf_obj* contents = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, p), PDF_NAME(Contents));
      const int parts = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 1;
      for (int k = 0; k < parts; ++k) {
        pdf_obj* part = pdf_is_array(ctx, contents) ? pdf_array_get(ctx, contents, k) : contents;
        if (!pdf_is_stream(ctx, part) || !pdf_dict_get(ctx, part, PDF_NAME(Filter))) continue;
        fz_buffer* plain = pdf_load_stream(ctx, part);
        pdf_update_stream(ctx, doc, part, plain, 0);
        pdf_dict_del(ctx, part, PDF_NAME(Filter));
        fz_drop_buffer(ctx, plain);
      }
    }
    out = fz_new_buffer(ctx, exported.size() * 4);
    o = fz_new_output_with_buffer(ctx, out);
    pdf_write_options opts = pdf_default_write_options;
    pdf_write_document(ctx, doc, o, &opts);
    fz_close_output(ctx, o);
    unsigned char* data = nullptr;
    const size_t len = fz_buffer_storage(ctx, out, &data);
    bytes.assign(data, data + len);
  }
  fz_always(ctx) {
    fz_drop_output(ctx, o);
    fz_drop_buffer(ctx, out);
    pdf_drop_document(ctx, doc);
    fz_drop_stream(ctx, stm);
  }
  fz_catch(ctx) { bytes.clear(); }
  fz_drop_context(ctx);
  return bytes;
}

std::size_t qpdf_pages(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
  QPDF a, b, out;
  a.processMemoryFile("a", reinterpret_cast<const char*>(first.data()), first.size());
  b.processMemoryFile("b", reinterpret_cast<const char*>(second.data()), second.size());
  out.emptyPDF();
  QPDFPageDocumentHelper dest(out);
  for (auto* src : {&a, &b})
    for (auto& page : QPDFPageDocumentHelper(*src).getAllPages()) dest.addPage(page, false);
  QPDFWriter w(out);
  w.setOutputMemory();
  w.write();
  return w.getBufferSharedPointer()->getSize();
}

}  // namespace bench::pdf_export
