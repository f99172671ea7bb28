#pragma once
// The two sides of the page loader's bench, each in a file of its own: the reference
// (MuPDF drawing pages as `mutool draw` does, pdf_bench_reference.cpp) and ours (the loader as the
// application starts and drains it, pdf_bench_ours.cpp).
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/src/shared_bytes.hpp"
#include "bench/support/measure.hpp"

namespace pdf_bench {

// When a side's pages are drawn (the reference: before it closes the document and its context) or
// the drain has every page (ours: before the receiver goes and the job closes its document).
struct Drawn {
  bench::Clock::time_point at{};
  double cpu = 0;
};

// Opens the document and draws its first `limit` pages (all when negative); the number of pages
// drawn, or -1 when the document could not be opened. `pages` gets the page count.
int ref_draw(const std::vector<uint8_t>& bytes, float scale, int limit, int* pages = nullptr, Drawn* drawn = nullptr);
int ref_run(const std::vector<uint8_t>& bytes, float scale, bool all, Drawn* drawn = nullptr);
int page_count(const std::vector<uint8_t>& bytes);

// When the worker has sent the first page image: the time and the processor time at that moment,
// taken on the worker itself (the repaint it asks for with the image) so that neither the
// receiving thread's wake-up nor the start of the next page is counted.
struct FirstImage {
  std::atomic<int> repaints{0};  // those made since the image went out
  bench::Clock::time_point at{};
  double cpu = 0;
};

// Our side takes the file's bytes as the application holds them, shared and never copied (as the
// reference reads them in place).
// The first page as the board loads a document (the pages about the current one wanted).
int ours_first_page(const base::SharedBytes& bytes, float scale, FirstImage* first = nullptr);
void wait_engine_free();
// Every page, each image dropped as soon as it is received, drained frame by frame as the window
// drains it; `drained` gets the moment the drain has the job's end.
int ours_all_pages(const base::SharedBytes& bytes, float scale, Drawn* drained = nullptr);
// Every page drained slowly: one message taken every `gap_ms`, for the memory held meanwhile.
int ours_all_pages_slowly(const base::SharedBytes& bytes, float scale, int gap_ms);
// The loader's job run on this thread up to its first page image and stopped there.
int ours_first_page_here(const base::SharedBytes& bytes, float scale);

}  // namespace pdf_bench
