#pragma once
// Keeping the ".zorv" file beside an open local PDF in step with the annotation document. The
// sidecar carries a whole copy of the PDF, so it is rewritten only when the document's encoded
// state changed since it was last saved or loaded: a digest of that encoding is kept in memory.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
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

// What one autosave call did (Handed: the write went to a thread of its own, and what came of it
// is told once it has ended).
enum class AutosaveResult : std::uint8_t { NotLocal, Unchanged, SkippedUnmarked, Written, Failed, Handed };

// What a write handed to its thread came to: Written, SkippedUnmarked or Failed, with the
// failure's sentence and the sidecar's path.
struct WriteOutcome {
  AutosaveResult result = AutosaveResult::Failed;
  std::string error;
  std::filesystem::path target;
};

// A write of the sidecar on its own thread: the update it writes, with its digest. Its future
// waits for the thread when it goes, so no write is cut short by the state going.
struct HandedWrite {
  std::vector<std::uint8_t> update;
  std::uint64_t digest = 0;
  std::future<WriteOutcome> outcome;
};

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
  // The write on its own thread that has not been told yet.
  std::optional<HandedWrite> handed;
};

// Records the document as saved or loaded: its digest and its update.
void record_saved(AutosaveState& state, const platform::crdt::Doc& doc);

inline constexpr std::string_view kFailureLine = "Failed to autosave .zorv file: ";
inline constexpr std::string_view kFailureToast = "Your marks could not be saved. Tessaline will keep trying.";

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
// A write handed to its thread earlier is waited for first and told, so that writes land in
// order and the caller reads the state of the newest.
AutosaveResult autosave_annotations(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out);

// The periodic autosave, which the window does not wait for: the document is encoded here (its
// owner's thread) and compared; a changed one is rebuilt into the sidecar's records, encoded with
// the PDF and written on a thread of its own. While an earlier write is still running nothing
// new is handed (the next call catches up). Returns Handed, or what the synchronous call would.
AutosaveResult autosave_annotations_soon(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out);

// Tells what a handed write came to, once it has ended (or waits for it first, when `wait`): the
// state takes its digest, and a failure goes to the outlets as a synchronous one would. Returns
// whether a write was told.
bool take_written(AutosaveState& state, const AutosaveOutlets& out, bool wait);

}  // namespace client::document_actions::autosave
