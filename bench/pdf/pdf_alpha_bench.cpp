// A page image as the loader makes it, opaque RGB (three bytes a pixel), against the same page
// drawn with an alpha channel (four bytes a pixel, cleared to opaque white), as an image of
// unmultiplied RGBA would be: the page drawn by MuPDF into a pixmap of that kind and its pixels
// copied out, rows top to bottom, as the loader hands them over.
//
// One document opened once in this process; every run draws two other pages of a score of
// distinct pages (joined from different engraved sources), one in each form, the form that goes
// first changing from run to run, all on one processor (the one the bench starts on). Printed:
// medians with [lowest-highest] over the runs, and the ratio RGB / RGBA of each run.
//
// Usage: tessaline_bench_pdf_alpha [runs] [score.pdf] [scale]   (no score: one of distinct pages
//        is made with bench/support/distinct_score.py; scale: pixels per point, 2 by default)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <mupdf/fitz.h>

#include "bench/support/measure.hpp"
#include "bench/support/repeated_pages.hpp"

namespace {

using bench::Clock;

// Milliseconds to draw page `number` in the form asked and copy its pixels out; negative on failure.
double draw(fz_context* ctx, fz_document* doc, int number, float scale, bool alpha, std::vector<unsigned char>& out) {
  fz_page* volatile page = nullptr;
  fz_device* volatile dev = nullptr;
  fz_pixmap* volatile pix = nullptr;
  volatile double took = -1;
  const auto start = Clock::now();
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, number);
    const fz_matrix ctm = fz_scale(scale, scale);
    const fz_irect box = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page), ctm));
    pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), box, nullptr, alpha ? 1 : 0);
    fz_clear_pixmap_with_value(ctx, pix, 255);
    dev = fz_new_draw_device(ctx, ctm, pix);
    fz_run_page(ctx, page, dev, fz_identity, nullptr);
    fz_close_device(ctx, dev);
    const int w = fz_pixmap_width(ctx, pix), h = fz_pixmap_height(ctx, pix), n = fz_pixmap_components(ctx, pix);
    const std::ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
    const unsigned char* samples = fz_pixmap_samples(ctx, pix);
    out.resize(std::size_t(w) * std::size_t(h) * std::size_t(n));
    for (int y = 0; y < h; ++y)
      std::memcpy(out.data() + std::size_t(y) * std::size_t(w) * std::size_t(n), samples + y * stride,
                  std::size_t(w) * std::size_t(n));
    took = bench::ms_since(start);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) { took = -1; }
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  const int cpu = bench::pin_to_one_processor();
  const bench_support::PageBenchArgs args = bench_support::page_bench_args(argc, argv, 31);
  const int runs = args.runs;
  const float scale = args.scale;
  const std::vector<uint8_t> bytes = bench_support::page_bench_score(args, 2 * runs + 1, "alpha", TESSALINE_SOURCE_DIR);
  if (bytes.empty()) return 1;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) return 1;
  fz_set_warning_callback(ctx, [](void*, const char*) {}, nullptr);
  fz_set_error_callback(ctx, [](void*, const char*) {}, nullptr);
  fz_register_document_handlers(ctx);
  fz_stream* stm = fz_open_memory(ctx, bytes.data(), bytes.size());
  fz_document* doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
  const int pages = fz_count_pages(ctx, doc);
  const int stride = std::max(1, (pages - 1) / (2 * runs));
  std::vector<unsigned char> out;
  bench::Paired paired;
  for (int run = 0; run < runs; ++run) {
    double rgb = 0, rgba = 0;
    bench::in_turn(
        run, [&] { rgb = draw(ctx, doc, (1 + 2 * run * stride) % pages, scale, false, out); },
        [&] { rgba = draw(ctx, doc, (1 + (2 * run + 1) * stride) % pages, scale, true, out); });
    if (rgb < 0 || rgba < 0) {
      std::fprintf(stderr, "run %d: a page was not drawn\n", run);
      return 1;
    }
    paired.add(rgb, rgba);
  }
  fz_drop_document(ctx, doc);
  fz_drop_stream(ctx, stm);
  fz_drop_context(ctx);
  fmt::print("one page drawn and copied out, {} pages, scale {}, {} runs, processor {}\n", pages, scale, runs, cpu);
  fmt::print("  opaque RGB (ms)   {}\n", bench::show(bench::spread(paired.ours)));
  fmt::print("  RGBA (ms)         {}\n", bench::show(bench::spread(paired.ref)));
  fmt::print("  RGB / RGBA        {}\n", bench::show(paired.ratio()));
  return 0;
}
