#pragma once
// What kind of forScore input a path is, decided cheaply: four bytes of a file, the central
// directory of a ZIP, or the names in a folder. Dropped and opened files ask
// is_forscore_candidate whether they belong to the forScore import at all.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/src/archives/read_limits.hpp"

namespace client::archives {

// In this order: a score container, a setlist package, a backup archive, a CSV index with its
// PDFs, a collection of PDFs.
enum class ForscoreContainerType : uint8_t { Score4sc, Setlist4ss, Archive4sb, CsvIndexWithPdfs, LoosePdfCollection };

using Sniffed = std::variant<ForscoreContainerType, ForscoreImportError>;

struct ForscoreSniffer {
  static Sniffed sniff_file(const std::filesystem::path& path);
  static Sniffed sniff_directory(const std::filesystem::path& path);
  static Sniffed sniff_bytes(std::string_view file_name, std::span<const uint8_t> first_bytes);
  static Sniffed classify_zip(std::string_view file_name, const std::vector<std::string>& names);
};

// A name with a component that begins with "." (other than "." itself) or is "__MACOSX" (split
// at "/" and "\").
bool is_junk_entry(std::string_view name);
bool is_forscore_candidate(const std::filesystem::path& path);
// The last component's extension, ASCII lower-cased; empty when none or not UTF-8.
std::string ext_of(std::string_view path);

}  // namespace client::archives
