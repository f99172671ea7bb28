#pragma once
// The corpus reading benchmark's MuPDF side in this process (corpus_reading_bench_stext.cpp).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corpus_reading_bench {

// Opens the PDF from memory and extracts the structured text of every page; the number of text
// blocks found, 0 when the document did not open.
std::size_t stext_all(const std::vector<uint8_t>& bytes);

}  // namespace corpus_reading_bench
