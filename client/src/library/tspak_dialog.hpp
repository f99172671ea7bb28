#pragma once
// The library archive's export dialog, as values: the sentence that says what the archive will
// hold, the dialog's answer as one small number, where a chosen file goes (always a ".tspak"),
// and the summary of a finished export. Also the English listing of counts ("a, b and c") that
// the archive's import dialog uses too. The window that draws them lives with the application.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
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
namespace tspak_export_dialog {
std::string done_message(const archives::TspakExportResult& result);
}  // namespace tspak_export_dialog

// ---- the import dialog -----------------------------------------------------------------------

namespace tspak_phase {
struct Inspecting {
  bool operator==(const Inspecting&) const = default;
};
struct Ready {
  archives::TspakPreview preview;
  bool operator==(const Ready&) const = default;
};
struct Importing {
  bool operator==(const Importing&) const = default;
};
struct Done {
  archives::TspakImportResult result;
  bool operator==(const Done&) const = default;
};
struct Failed {
  std::string text;
  bool operator==(const Failed&) const = default;
};
}  // namespace tspak_phase
using TspakPhase =
    std::variant<tspak_phase::Inspecting, tspak_phase::Ready, tspak_phase::Importing, tspak_phase::Done, tspak_phase::Failed>;

struct TspakImportState {
  std::filesystem::path path;
  TspakPhase phase = tspak_phase::Inspecting{};
  archives::ConflictPolicy policy = archives::ConflictPolicy::KeepMine;
  bool operator==(const TspakImportState&) const = default;
};

enum class TspakImportOutcome : uint8_t { Cancel = 0, Import = 1, ViewInLibrary = 2, Close = 3 };

// What Escape and the close icon answer in a phase: Cancel before the import is done, Close from
// then on, nothing while it runs.
std::optional<TspakImportOutcome> escape_outcome(const TspakPhase& phase);

// The badges of a preview: "3 Scores", "1 Setlist" and, with annotations, "2 Annotation files".
std::vector<std::string> preview_badges(const archives::TspakPreview& preview);
// "and 2 more" past the five titles shown; empty when all are shown.
std::string more_titles(const archives::TspakPreview& preview);
// The question over the two choices, by how many of the scores the library has.
std::string already_question(uint64_t already_present);
bool can_import(const archives::TspakPreview& preview);

// The summary of a finished import, a sentence for each thing that happened.
namespace tspak_import_modal {
std::string done_message(const archives::TspakImportResult& result);
}  // namespace tspak_import_modal

}  // namespace client::library
