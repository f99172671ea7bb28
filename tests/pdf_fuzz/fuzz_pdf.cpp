// libFuzzer entries over the page engine: FUZZ_PAGE gives any bytes to the engine as a received
// PDF is given (opened, every page's size, the first pages drawn small and their text read);
// FUZZ_PICTURE gives them to the picture converter as a picture opened from disk or received is.
// Whatever the bytes, nothing may crash, hang past the engine's own bounds or reserve memory the
// file does not account for; a picture that converts must give a PDF that opens with one page.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "client/src/pdf/engine.hpp"
#include "shared/src/image_to_pdf/image_to_pdf.hpp"

namespace pdf = client::pdf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
#if defined(FUZZ_PAGE)
  auto engine = pdf::bind_pdfium();
  if (!engine) std::abort();
  auto doc = (*engine)->open_document(bytes);
  if (!doc) return 0;
  const auto sizes = (*doc)->page_sizes();
  if (sizes.size() != (*doc)->page_count()) std::abort();
  std::vector<uint8_t> buffer;
  for (std::size_t page = 0; page < sizes.size() && page < 2; ++page) {
    (void)(*doc)->page_size(page);
    (void)(*doc)->lone_page_size(page);
    auto image = (*doc)->render_page_rgb(page, 48, 64, buffer, {});
    if (image && image->pixels.size() != std::size_t{48} * 64 * image->channels) std::abort();
    if (image) buffer = std::move(image->pixels);
    (void)(*doc)->text(page);
    (void)(*doc)->find_text(page, "e");
  }
#elif defined(FUZZ_PICTURE)
  auto converted = shared::image_to_pdf::image_to_pdf(bytes);
  if (const auto* made = std::get_if<std::vector<uint8_t>>(&converted)) {
    if (!pdf::check_opens_document(base::SharedBytes(*made))) std::abort();
  }
#endif
  return 0;
}
