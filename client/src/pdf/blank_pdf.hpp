#pragma once
// The blank-page flows' pure parts: the page size of inserted blank pages, the path of a new
// blank score and the toasts. The generator and the colour text are the shared library's.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "client/src/geometry/page_size.hpp"
#include "shared/src/blank_pdf/blank_pdf.hpp"

namespace client::pdf {

using shared::blank_pdf::BlankPdfError;
using shared::blank_pdf::BlankPdfSpec;
using shared::blank_pdf::clamp_page_count;
using shared::blank_pdf::document_id;
using shared::blank_pdf::generate_blank_pdf;
using shared::blank_pdf::kDefaultBlankColor;
using shared::blank_pdf::kMaxBlankPages;
using shared::blank_pdf::PageColor;
using shared::blank_pdf::parse_hex;
using shared::blank_pdf::to_hex;

// Inserted blank pages take the size of the document's first page when it is known and
// positive, otherwise US Letter (612 × 792 points).
geometry::PageSize blank_insert_page_size(std::span<const geometry::PageSize> page_sizes);
// "Added 1 page", "Added 3 pages".
std::string added_pages_toast(uint32_t pages);
// "New blank score — 1 page", "New blank score — 5 pages".
std::string new_blank_score_toast(uint32_t pages);
// The path chosen in the save dialog, with ".pdf" added when it has no extension.
std::filesystem::path new_score_path(const std::filesystem::path& chosen);

}  // namespace client::pdf
