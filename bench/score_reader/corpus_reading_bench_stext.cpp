// The corpus reading benchmark's reference side in this process: MuPDF opening a PDF from memory
// and extracting the structured text of every page, the work `mutool draw -F stext` does.
#include <mupdf/fitz.h>

#include "bench/score_reader/corpus_reading_bench.hpp"

namespace corpus_reading_bench {

std::size_t stext_all(const std::vector<uint8_t>& bytes) {
  static fz_context* ctx = [] {
    fz_context* c = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_set_warning_callback(
        c, [](void*, const char*) {}, nullptr);
    fz_set_error_callback(
        c, [](void*, const char*) {}, nullptr);
    fz_register_document_handlers(c);
    return c;
  }();
  fz_stream* volatile stm = nullptr;
  fz_document* volatile doc = nullptr;
  volatile std::size_t blocks = 0;
  fz_try(ctx) {
    stm = fz_open_memory(ctx, bytes.data(), bytes.size());
    doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
    const int n = fz_count_pages(ctx, doc);
    for (int i = 0; i < n; ++i) {
      fz_stext_page* text = fz_new_stext_page_from_page_number(ctx, doc, i, nullptr);
      for (fz_stext_block* b = text->first_block; b; b = b->next) blocks = blocks + 1;
      fz_drop_stext_page(ctx, text);
    }
  }
  fz_always(ctx) {
    fz_drop_document(ctx, doc);
    fz_drop_stream(ctx, stm);
  }
  fz_catch(ctx) { return 0; }
  return blocks;
}

}  // namespace corpus_reading_bench
