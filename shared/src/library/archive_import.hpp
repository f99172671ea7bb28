#pragma once
// A plain ZIP archive of PDF scores added to the library in one step: its PDFs are extracted
// into a folder of their own, keeping the archive's folders, and each becomes a score record
// filed under a virtual folder that mirrors where it lay. Runs on the library worker.
//
// Archives come from outside, so extraction is bounded: an entry name must stay inside the
// destination, and every entry and the whole archive may only produce so many bytes, with a
// limit on the expansion of each entry over its compressed size.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/src/result.hpp"
#include "shared/src/library/records.hpp"

namespace shared::library {

struct ZipLimits {
  uint64_t max_entry_bytes = 262'144'000;    // 250 MiB for one entry
  uint64_t max_total_bytes = 2'147'483'648;  // 2 GiB for the whole archive
  uint64_t max_ratio = 100;                  // output bytes per compressed byte
  uint64_t ratio_floor = 65'536;             // entries up to this size are not ratio-tested
};

// Writes the archive's PDFs under the destination; returns their paths relative to it, sorted.
base::Result<std::vector<std::string>> extract_zip(std::span<const uint8_t> archive, const std::string& destination,
                                                   const ZipLimits& limits = {});
// One record (hashed, sniffed, counted) and its virtual folder per readable extracted PDF.
std::vector<std::pair<ScoreRecord, std::string>> prepare_extracted(const std::string& destination,
                                                                   const std::vector<std::string>& extracted,
                                                                   const std::string& archive_name);
bool single_top_folder(const std::vector<std::string>& extracted);
std::string virtual_folder_for(const std::string& relative_path, const std::string& archive_name, bool single_top);

// An entry name that may name a file inside a folder: not empty, relative, no backslash, no
// control character, no drive letter, no ".." part.
bool valid_entry_name(std::string_view name);
// A title or file name as a PDF file name safe on every common file system.
std::string safe_pdf_name(std::string_view title);

}  // namespace shared::library
