#pragma once
// Reading the entries of outside archives under the read caps (shared/src/library/read_limits.hpp):
// their names as text, and a forScore ZIP unpacked into a staging folder.
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/src/library/read_limits.hpp"

namespace client::archives {

using shared::library::Capped;
using shared::library::ChunkReader;
using shared::library::ChunkWriter;
using shared::library::copy_capped;
using shared::library::exceeds_caps;
using shared::library::ForscoreImportError;
using shared::library::ForscoreLimits;
using shared::library::is_link_entry;
using shared::library::read_capped;
using shared::library::validate_entry_name;
using shared::library::zip_entry_reader;

// An entry's name as text: UTF-8 when it is valid UTF-8, else read as code page 437.
std::string entry_name_text(zip_t* archive, zip_uint64_t index);

struct UnpackedEntry {
  std::string name;  // as decoded from the archive
  std::filesystem::path path;
  uint64_t size = 0;
  bool operator==(const UnpackedEntry&) const = default;
};

// Extracts the PDF, ".4sc", CSV and XML entries of a ZIP under the staging folder, in archive
// order. Every name is checked before anything is written; folders, junk entries (see
// is_junk_entry) and other files are skipped.
Capped<std::vector<UnpackedEntry>> unpack_zip_with(const std::filesystem::path& zip_path,
                                                   const std::filesystem::path& staging, const ForscoreLimits& limits,
                                                   uint64_t& running_total);

}  // namespace client::archives
