/*
 * Reads the text of a PDF's first page and takes the PDF out of a sidecar, answering nullopt at
 * the first step that fails, without a reason.
 */
#include "client/src/library/pdf_text.hpp"

#include "client/src/pdf/engine.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::library {

std::optional<std::string> first_page_text(std::span<const uint8_t> pdf) {
  // Not skipped under SKIP_PDFIUM: the switch is for the page search, bar crops and thumbnails.
  auto engine = pdf::bind_pdfium();
  if (!engine) return std::nullopt;
  auto doc = (*engine)->open_document(pdf);
  // Page 0 exists only when the count is above zero, so this check must precede text(0).
  if (!doc || (*doc)->page_count() == 0) return std::nullopt;
  auto text = (*doc)->text(0);
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::optional<std::vector<uint8_t>> sidecar_embedded_pdf(std::span<const uint8_t> sidecar) {
  auto state = sidecar::decode_sidecar(sidecar);
  if (!state || !state->embedded_pdf) return std::nullopt;
  // The bytes are copied out because the decoded state ends with this function.
  return std::vector<uint8_t>(state->embedded_pdf->begin(), state->embedded_pdf->end());
}

}  // namespace client::library
