// libFuzzer entry: any bytes given to the score PDF loader, and the pages of what loads.
#include <cstddef>
#include <cstdint>
#include <span>

#include "score_reader/src/pdf/score_pdf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto pdf = score_reader::pdf::ScorePdf::load(std::span<const uint8_t>(data, size));
  if (!pdf) return 0;
  std::size_t pages = pdf->page_count();
  for (std::size_t i = 0; i < pages && i < 4; ++i) {
    auto prims = pdf->page(i);
    (void)prims;
  }
  (void)pdf->producer();
  return 0;
}
