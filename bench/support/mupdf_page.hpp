#pragma once
// MuPDF drawing a page of a document the way the board shows one, for the benchmarks that set our
// pages against it: the document opened once from bytes, a page drawn 1000 pixels high on white.
#include <mupdf/fitz.h>

#include <cstdint>
#include <vector>

namespace bench_support {

struct MuPdfPage {
  fz_context* ctx = nullptr;
  fz_document* doc = nullptr;
  explicit MuPdfPage(const std::vector<uint8_t>& bytes) {
    ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_register_document_handlers(ctx);
    fz_buffer* buf = fz_new_buffer_from_copied_data(ctx, bytes.data(), bytes.size());
    fz_stream* stm = fz_open_buffer(ctx, buf);
    doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
    fz_drop_stream(ctx, stm);
    fz_drop_buffer(ctx, buf);
  }
  ~MuPdfPage() {
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
  }
  MuPdfPage(const MuPdfPage&) = delete;
  MuPdfPage& operator=(const MuPdfPage&) = delete;

  // Draws page `index` (zero-based) 1000 pixels high on white.
  void draw(int index = 0) const {
    fz_page* page = fz_load_page(ctx, doc, index);
    const fz_rect bounds = fz_bound_page(ctx, page);
    const float scale = 1000.0f / (bounds.y1 - bounds.y0);
    const fz_matrix ctm = fz_scale(scale, scale);
    fz_pixmap* pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), fz_round_rect(fz_transform_rect(bounds, ctm)),
                                             nullptr, 0);
    fz_clear_pixmap_with_value(ctx, pix, 255);
    fz_device* dev = fz_new_draw_device(ctx, ctm, pix);
    fz_run_page(ctx, page, dev, fz_identity, nullptr);
    fz_close_device(ctx, dev);
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, page);
  }
};

}  // namespace bench_support
