#pragma once
// What the library reads of a PDF through the PDF engine: the plain text of its first page (for
// metadata inference) and the PDF a sidecar carries (for its thumbnail).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace client::library {

std::optional<std::string> first_page_text(std::span<const uint8_t> pdf);
std::optional<std::vector<uint8_t>> sidecar_embedded_pdf(std::span<const uint8_t> sidecar);

}  // namespace client::library
