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
#include "shared/src/library/read_limits.hpp"
#include "shared/src/library/records.hpp"

namespace shared::library {

using ZipLimits = ForscoreLimits;

struct ExtractedZip {
  std::vector<std::string> paths;  // the PDFs written, relative to the destination, sorted
  uint64_t left_out = 0;           // entries whose names lead outside the folder, and links
  std::vector<std::string> renamed;  // entries whose names were too long, shortened to fit
  bool operator==(const ExtractedZip&) const = default;
};

// Streams the archive file's PDFs under the destination, each under the caps.
base::Result<ExtractedZip> extract_zip(const std::string& archive, const std::string& destination,
                                       const ZipLimits& limits = {});
// One record (hashed, sniffed, counted) and its virtual folder per readable extracted PDF.
std::vector<std::pair<ScoreRecord, std::string>> prepare_extracted(const std::string& destination,
                                                                   const std::vector<std::string>& extracted,
                                                                   const std::string& archive_name);
bool single_top_folder(const std::vector<std::string>& extracted);
std::string virtual_folder_for(const std::string& relative_path, const std::string& archive_name, bool single_top);

// A title or file name as a PDF file name safe on every common file system.
std::string safe_pdf_name(std::string_view title);

}  // namespace shared::library
