#include "client/src/pdf/mupdf_steps.hpp"

namespace client::pdf {

int open_pdf_document(fz_context* ctx, const unsigned char* data, std::size_t len, pdf_document** out) {
  fz_stream* volatile stm = nullptr;
  int failed = 0;
  fz_try(ctx) {
    stm = fz_open_memory(ctx, data, len);
    *out = pdf_open_document_with_stream(ctx, stm);
  }
  fz_always(ctx) { fz_drop_stream(ctx, stm); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

std::string caught_message(fz_context* ctx, const char* fallback) {
  const char* m = fz_caught_message(ctx);
  return m && *m ? m : fallback;
}

}  // namespace client::pdf
