#pragma once
// Keeping the ".zorv" file beside an open local PDF in step with the annotation document. The
// sidecar carries a whole copy of the PDF, so it is rewritten only when the document's encoded
// state changed since it was last saved or loaded: a digest of that encoding is kept in memory.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <string_view>

#include "base/src/shared_bytes.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::sidecar {
struct SidecarState;
}

namespace client::document_actions::autosave {

// The marks digest of a document and the test of a state that holds no marks are the
// application's (client/src/app/autosave.hpp); the calls here are handed them by the application.
using MarksDigest = std::uint64_t (*)(const platform::crdt::Doc& doc);
using IsUnmarked = bool (*)(const sidecar::SidecarState& state);
struct MarksTests {
  MarksDigest digest = nullptr;
  IsUnmarked unmarked = nullptr;
};

// What one autosave call did.
enum class AutosaveResult : std::uint8_t { NotLocal, Unchanged, SkippedUnmarked, Written, Failed };

// What a write of the sidecar came to: Written, SkippedUnmarked or Failed, with the failure's
// sentence and the sidecar's path.
struct WriteOutcome {
  AutosaveResult result = AutosaveResult::Failed;
  std::string error;
  std::string system_error;  // the system's own text of it, when the system failed the write
  std::filesystem::path target;
};

// The autosave's memory: the digest last saved or loaded, and whether the failure toast has
// been shown since the last successful save (it is shown once until a save succeeds).
struct AutosaveState {
  std::optional<std::uint64_t> saved_marks_digest;
  bool failure_toast_shown = false;
  // Why the last save failed; empty once one has succeeded.
  std::string failure;
};

// Records the document as saved or loaded: its digest.
void record_saved(AutosaveState& state, std::uint64_t digest);

inline constexpr std::string_view kFailureLine = "Failed to autosave .zorv file: ";
inline constexpr std::string_view kFailureToast = "Your marks could not be saved. Tessaline will keep trying.";

struct AutosaveInput {
  bool local_document = false;
  std::optional<std::filesystem::path> path;
  const base::SharedBytes* pdf_bytes = nullptr;
  const platform::crdt::Doc* doc = nullptr;
  MarksTests marks;
};

// What the autosave tells the world: the failure line, the toast, and the library's note that
// a sidecar was written.
class AutosaveOutlets {
 public:
  virtual ~AutosaveOutlets() = default;
  virtual void error_line(const std::string& line) const = 0;
  virtual void toast(const std::string& text) const = 0;
  virtual void annotations_saved(const std::filesystem::path& sidecar) const = 0;
};

// One autosave, on the caller's thread: returns at once outside a local document with its bytes
// in memory; otherwise compares the digest, skips an unmarked document that has no sidecar yet,
// and encodes the state with the PDF embedded in memory, then writes those bytes (temporary
// file, then rename).
AutosaveResult autosave_annotations(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out);

}  // namespace client::document_actions::autosave
