#pragma once
// The library archive's export dialog, as values: the sentence that says what the archive will
// hold, the dialog's answer as one small number, where a chosen file goes (always a ".tspak"),
// and the summary of a finished export. Also the English listing of counts ("a, b and c") that
// the archive's import dialog uses too. The window that draws them lives with the application.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "client/src/archives/tspak_results.hpp"

namespace client::library {

// The dialog's answer: export without annotations (0), with them (1), or cancel (2).
enum class TspakExportAnswer : uint8_t { Plain = 0, WithAnnotations = 1, Cancel = 2 };
TspakExportAnswer export_answer(bool confirmed, bool include_annotations);

// "1 score", "2 setlists": the count with its noun, singular exactly for 1.
std::string counted(uint64_t n, const std::string& singular, const std::string& plural);

// None: empty; one: itself; more: all but the last joined by ", ", then " and " and the last.
std::string list(const std::vector<std::string>& items);

// "Your whole library in one file: 2 scores and 1 setlist, with their folders, ..."
std::string export_summary(uint64_t scores, uint64_t setlists);

// The file name the save dialog proposes.
inline constexpr const char* kExportFileName = "Tessaline Library.tspak";
// The chosen path, its extension made ".tspak" (added, or put in place of another one).
std::filesystem::path tspak_target(const std::filesystem::path& chosen);

// "Exported 10 scores and 2 setlists." and, when scores were left out, why.
std::string done_message(const archives::TspakExportResult& result);

}  // namespace client::library
