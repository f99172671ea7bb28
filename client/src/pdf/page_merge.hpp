#pragma once
// Adding pages of another PDF (or a picture made into a page) before the first page or after the
// last one of a score, and writing the result over the score's file.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/pdf/blank_pdf.hpp"

namespace client::pdf {

struct MergeError {
  struct NoPages {};
  // The PDF engine could not open either document, import the pages or save.
  struct PdfiumFailed {
    std::string detail;  // the engine's description
  };
  std::variant<NoPages, PdfiumFailed> kind;
  // "No pages selected", or "PDF error: " and the engine's description.
  std::string text() const;
};

// The bytes of a source: pictures (by their name) become one page; anything else is taken as PDF.
base::Result<std::vector<uint8_t>> source_pdf_bytes(std::string_view file_name, std::span<const uint8_t> bytes);

// The engine's page-range text of 0-based page indices: each index plus 1, in the given order,
// joined by "," with no spaces ([0, 2, 3] gives "1,3,4").
std::string to_pdfium_range(std::span<const uint32_t> pages);

// The destination with the source's pages (0-based, in the given order, repeats allowed) put
// before its first page, or after its last at the bottom.
std::variant<std::vector<uint8_t>, MergeError> merge_pdf(std::span<const uint8_t> destination,
                                                         std::span<const uint8_t> source,
                                                         std::span<const uint32_t> pages, bool at_bottom);

// Blank pages of the colour, as large as the document's first page (US Letter when that is not
// known), put into the document at the top or the bottom. The error is the toast's text.
base::Result<std::vector<uint8_t>> insert_blank_pages(std::span<const uint8_t> document,
                                                      std::span<const geometry::PageSize> page_sizes, uint32_t count,
                                                      PageColor color, bool at_bottom);

// Score.pdf → Score.bak.pdf.
std::filesystem::path backup_path(const std::filesystem::path& pdf);

// Writes merged bytes over the score's file: a copy of the file as it was goes to the backup path
// first, once (a later write finds it and keeps it), then the new bytes replace the file whole.
// Fails, leaving the file as it was, when the new bytes cannot be written; a failed backup is
// reported in `backup_failure` and the write goes on.
base::Result<void> write_spliced_file(const std::filesystem::path& pdf, std::span<const uint8_t> bytes,
                                      std::string* backup_failure = nullptr);

}  // namespace client::pdf
