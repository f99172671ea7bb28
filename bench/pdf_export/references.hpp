#pragma once
// The reference side of the export benchmark: MuPDF rewriting a file as `mutool clean -gz` does,
// the same with the page contents deflated at zlib's fastest level, MuPDF storing a file's page
// contents plain, and qpdf's library putting the pages of two files into an empty one. Our side,
// which reads the annotation state, is in a file of its own.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench::pdf_export {

// 0 when MuPDF opened `bytes` and saved them to `out` with garbage collection and compression.
int mupdf_clean(const std::vector<uint8_t>& bytes, const char* out);
// As mupdf_clean, with each plain page content stream deflated by zlib at its fastest level first.
int mupdf_fast_deflate(const std::vector<uint8_t>& bytes, const char* out);
// The file with its page content streams stored plain, written without compression; empty on failure.
std::vector<uint8_t> plain_contents(const std::vector<uint8_t>& exported);
// The size of the file qpdf writes to memory holding the pages of `first`, then those of `second`.
std::size_t qpdf_pages(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second);

}  // namespace bench::pdf_export
