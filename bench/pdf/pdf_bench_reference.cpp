// The page loader bench's reference: MuPDF drawing pages as `mutool draw` does (see pdf_bench.cpp).
#include <mupdf/fitz.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/pdf/pdf_bench_sides.hpp"

namespace pdf_bench {

namespace {

// Draws one page: display list, white RGB pixmap without alpha (as `mutool draw` makes for a
// picture), draw device. 0 on success.
int ref_draw_page(fz_context* ctx, fz_document* doc, int number, float scale) {
  fz_page* volatile page = nullptr;
  fz_display_list* volatile list = nullptr;
  fz_device* volatile dev = nullptr;
  fz_pixmap* volatile pix = nullptr;
  int failed = 0;
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    const fz_rect bounds = fz_bound_page(ctx, page);
    list = fz_new_display_list(ctx, bounds);
    dev = fz_new_list_device(ctx, list);
    fz_run_page(ctx, page, dev, fz_identity, nullptr);
    fz_close_device(ctx, dev);
    fz_drop_device(ctx, dev);
    dev = nullptr;
    const fz_matrix ctm = fz_scale(scale, scale);
    const fz_irect box = fz_round_rect(fz_transform_rect(bounds, ctm));
    pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, 0);
    fz_clear_pixmap_with_value(ctx, pix, 255);
    dev = fz_new_draw_device(ctx, ctm, pix);
    fz_run_display_list(ctx, list, dev, fz_identity, fz_infinite_rect, nullptr);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pix);
    fz_drop_display_list(ctx, list);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

}  // namespace

// Opens the document and draws its first `limit` pages (all when negative); the number of pages
// drawn, or -1 when the document could not be opened. `pages` gets the page count.
int ref_draw(const std::vector<uint8_t>& bytes, float scale, int limit, int* pages, Drawn* at) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) return -1;
  fz_set_warning_callback(
      ctx, [](void*, const char*) {}, nullptr);
  fz_set_error_callback(
      ctx, [](void*, const char*) {}, nullptr);
  fz_stream* volatile stm = nullptr;
  fz_document* volatile doc = nullptr;
  volatile int count = 0;
  volatile int drawn = 0;
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    stm = fz_open_memory(ctx, bytes.data(), bytes.size());
    doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
    count = fz_count_pages(ctx, doc);
  }
  fz_catch(ctx) { count = -1; }
  const int n = count < 0 ? 0 : limit < 0 ? int(count) : std::min(limit, int(count));
  for (int i = 0; i < n; ++i) drawn = drawn + (ref_draw_page(ctx, doc, i, scale) == 0);
  if (at) {
    at->at = bench::Clock::now();
    at->cpu = bench::cpu_ms();
  }
  fz_drop_document(ctx, doc);
  fz_drop_stream(ctx, stm);
  fz_drop_context(ctx);
  if (pages) *pages = std::max(0, int(count));
  return count < 0 ? -1 : int(drawn);
}

int ref_run(const std::vector<uint8_t>& bytes, float scale, bool all, Drawn* drawn) {
  return ref_draw(bytes, scale, all ? -1 : 1, nullptr, drawn);
}

int page_count(const std::vector<uint8_t>& bytes) {
  int pages = 0;
  ref_draw(bytes, 1, 0, &pages);
  return pages;
}

}  // namespace pdf_bench
