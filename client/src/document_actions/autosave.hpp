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

namespace platform::crdt {
class Doc;
}
namespace client::sidecar {
struct SidecarState;
}

namespace client::document_actions::autosave {

// SipHash-1-3 with zero keys over the length of the document's whole state as a version-1
// update (eight little-endian bytes) followed by that update.
std::uint64_t marks_digest(const platform::crdt::Doc& doc);
// The same over an update already encoded.
std::uint64_t digest_of_update(std::span<const std::uint8_t> update);

// A state holds no marks when it encodes to the size of the empty state.
bool is_unmarked(const sidecar::SidecarState& state);

// The autosave's memory: the digest last saved or loaded, and whether the failure toast has
// been shown since the last successful save (it is shown once until a save succeeds).
struct AutosaveState {
  std::optional<std::uint64_t> saved_marks_digest;
  bool failure_toast_shown = false;
  // Why the last save failed; empty once one has succeeded.
  std::string failure;
  // The update whose digest is saved_marks_digest, when known: an unchanged document is then
  // told by comparing bytes, which costs far less than hashing them again.
  std::vector<std::uint8_t> saved_update;
};

// Records the document as saved or loaded: its digest and its update.
void record_saved(AutosaveState& state, const platform::crdt::Doc& doc);

inline constexpr std::string_view kFailureLine = "Failed to autosave .zorv file: ";
inline constexpr std::string_view kFailureToast = "Your marks could not be saved. Tessaline will keep trying.";

// What one autosave call did.
enum class AutosaveResult : std::uint8_t { NotLocal, Unchanged, SkippedUnmarked, Written, Failed };

struct AutosaveInput {
  bool local_document = false;
  std::optional<std::filesystem::path> path;
  const base::SharedBytes* pdf_bytes = nullptr;
  const platform::crdt::Doc* doc = nullptr;
};

// What the autosave tells the world: the failure line, the toast, and the library's note that
// a sidecar was written. Each may be empty.
struct AutosaveOutlets {
  std::function<void(const std::string&)> error_line;
  std::function<void(const std::string&)> toast;
  std::function<void(const std::filesystem::path&)> annotations_saved;
};

// One autosave: returns at once outside a local document with its bytes in memory; otherwise
// compares the digest, skips an unmarked document that has no sidecar yet, and writes the state
// with the PDF embedded through the sidecar writer (temporary file, then rename).
AutosaveResult autosave_annotations(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out);

}  // namespace client::document_actions::autosave
