/*
 * Splices pages of one PDF or image into another PDF, before its first page or after its last, and
 * saves the result beside a one-time backup. Blank pages take the same route: they are generated
 * as a small PDF and merged like any source. The merge runs on the bound engine's MuPDF context,
 * and its C-style step reports failure by return value, leaving the message on the context for the
 * caller to collect.
 */
#include "client/src/pdf/mupdf_steps.hpp"
#include "client/src/pdf/page_merge.hpp"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <climits>
#include <string>

#include <fmt/format.h>

#include "base/src/atomic_file.hpp"
#include "client/src/pdf/engine.hpp"
#include "shared/src/image_to_pdf/image_to_pdf.hpp"

namespace client::pdf {

using shared::image_to_pdf::image_to_pdf;
using shared::image_to_pdf::ImageToPdfError;
using shared::image_to_pdf::is_image_file;

namespace {

// ---- C-style steps: fz_try uses setjmp, so nothing with a destructor lives inside them.

// The source's pages are imported in the order the range text lists them ("1,3,4", numbered
// from 1, repeats allowed); a page the source does not have fails the import.
int graft(fz_context* ctx, pdf_document* dst, pdf_document* src, const char* range, int at_bottom, fz_buffer** out) {
  pdf_graft_map* volatile map = nullptr;
  fz_output* volatile o = nullptr;
  int failed = 0;
  fz_try(ctx) {
    const int src_count = pdf_count_pages(ctx, src);
    // Destination index of the next page: 0 puts the pages in front, the page count puts them
    // behind. With 10 pages at the bottom, range "1,3" lands at indexes 10 and 11.
    int at = at_bottom ? pdf_count_pages(ctx, dst) : 0;
    // One map for the whole import lets pages share copied objects such as fonts instead of
    // duplicating them.
    map = pdf_new_graft_map(ctx, dst);
    int first = 0, last = 0;
    // No page count to clamp to: a number past the source's pages stays as written and is refused.
    for (const char* s = range; (s = fz_parse_page_range(ctx, s, &first, &last, INT_MAX));) {
      // A range may run backwards: "5-3" imports 5, 4, 3. The end test follows the import, so the
      // last page is included and a single number runs once.
      const int step = first <= last ? 1 : -1;
      for (int p = first;; p += step) {
        if (p > src_count) fz_throw(ctx, FZ_ERROR_GENERIC, "page %d is beyond the source's %d pages", p, src_count);
        pdf_graft_mapped_page(ctx, map, at++, src, p - 1);
        if (p == last) break;
      }
    }
    *out = fz_new_buffer(ctx, 1 << 16);
    o = fz_new_output_with_buffer(ctx, *out);
    pdf_write_options opts = pdf_default_write_options;
    // Leaves out objects nothing refers to any more.
    opts.do_garbage = 1;
    pdf_write_document(ctx, dst, o, &opts);
    // Closing flushes the output, and doing so inside the try turns a failed flush into a failed
    // merge. The buffer outlives the output and belongs to the caller, even after a failure.
    fz_close_output(ctx, o);
  }
  fz_always(ctx) {
    fz_drop_output(ctx, o);
    pdf_drop_graft_map(ctx, map);
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

}  // namespace

std::string MergeError::text() const {
  if (std::holds_alternative<MergeError::NoPages>(kind)) return "No pages selected";
  return kMergeErrorPrefix + std::get<MergeError::PdfiumFailed>(kind).detail;
}

base::Result<std::vector<uint8_t>> source_pdf_bytes(std::string_view file_name, std::span<const uint8_t> bytes) {
  if (!is_image_file(file_name)) return std::vector<uint8_t>(bytes.begin(), bytes.end());
  auto r = image_to_pdf(bytes);
  if (auto* e = std::get_if<ImageToPdfError>(&r)) return base::err(e->text());
  return std::get<std::vector<uint8_t>>(std::move(r));
}

// Turns page indexes from 0 into the numbers from 1 that the range parser expects, keeping order
// and repeats: {0, 2, 3} becomes "1,3,4". Widening to 64 bits first keeps the largest index from
// wrapping to 0.
std::string to_pdfium_range(std::span<const uint32_t> pages) {
  std::string range;
  for (const uint32_t page : pages) {
    if (!range.empty()) range += ',';
    range += std::to_string(uint64_t{page} + 1);
  }
  return range;
}

std::variant<std::vector<uint8_t>, MergeError> merge_pdf(std::span<const uint8_t> destination,
                                                         std::span<const uint8_t> source,
                                                         std::span<const uint32_t> pages, bool at_bottom) {
  if (pages.empty()) return MergeError{MergeError::NoPages{}};
  // Declared before the documents and held to the end, so the context outlives everything opened
  // on it.
  auto engine = bind_pdfium();
  if (!engine) return MergeError{MergeError::PdfiumFailed{engine.error()}};
  const std::string range = to_pdfium_range(pages);
  fz_context* ctx = engine_context(**engine);
  if (!ctx) return MergeError{MergeError::PdfiumFailed{"the engine could not start"}};
  pdf_document* dst = nullptr;
  pdf_document* src = nullptr;
  fz_buffer* out = nullptr;
  std::string failure;
  // Each step runs only if the one before succeeded, so the message read is that of the first
  // failure.
  if (open_pdf_document(ctx, destination.data(), destination.size(), &dst)) {
    failure = fz_caught_message(ctx);
  } else if (open_pdf_document(ctx, source.data(), source.size(), &src)) {
    failure = fz_caught_message(ctx);
  } else if (graft(ctx, dst, src, range.c_str(), at_bottom ? 1 : 0, &out)) {
    failure = fz_caught_message(ctx);
  }
  std::vector<uint8_t> bytes;
  if (failure.empty() && out) {
    unsigned char* data = nullptr;
    const size_t len = fz_buffer_storage(ctx, out, &data);
    // Copied out because the storage belongs to the buffer dropped next.
    bytes.assign(data, data + len);
  }
  fz_drop_buffer(ctx, out);
  if (src) pdf_drop_document(ctx, src);
  if (dst) pdf_drop_document(ctx, dst);
  if (!failure.empty()) return MergeError{MergeError::PdfiumFailed{failure}};
  return bytes;
}

base::Result<std::vector<uint8_t>> insert_blank_pages(std::span<const uint8_t> document,
                                                      std::span<const geometry::PageSize> page_sizes, uint32_t count,
                                                      PageColor color, bool at_bottom) {
  const geometry::PageSize size = blank_insert_page_size(page_sizes);
  auto blank = generate_blank_pdf(BlankPdfSpec{count, size.width, size.height, color});
  if (auto* e = std::get_if<BlankPdfError>(&blank)) return base::err(e->text());
  std::vector<uint32_t> pages(count);
  // Selects every generated page, in order.
  for (uint32_t i = 0; i < count; ++i) pages[i] = i;
  auto merged = merge_pdf(document, std::get<std::vector<uint8_t>>(blank), pages, at_bottom);
  if (auto* e = std::get_if<MergeError>(&merged)) return base::err(e->text());
  return std::get<std::vector<uint8_t>>(std::move(merged));
}

// Swaps only the last extension: "a.v2.pdf" gives "a.v2.bak.pdf".
std::filesystem::path backup_path(const std::filesystem::path& pdf) {
  std::filesystem::path p = pdf;
  return p.replace_extension("bak.pdf");
}

base::Result<void> write_spliced_file(const std::filesystem::path& pdf, std::span<const uint8_t> bytes,
                                      std::string* backup_failure) {
  const auto backup = backup_path(pdf);
  std::error_code ec;
  // An existing backup is kept, so it holds the file as it was before the first splice, not the
  // latest one. The copy must come before the write below replaces the file. A failed copy is
  // reported through `backup_failure`, when given, and does not stop the write.
  if (!std::filesystem::exists(backup, ec)) {
    std::filesystem::copy_file(pdf, backup, std::filesystem::copy_options::none, ec);
    if (ec && backup_failure) *backup_failure = ec.message();
  }
  return base::write_file_atomic(pdf, bytes);
}

}  // namespace client::pdf
