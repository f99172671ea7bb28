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
#include "platform/src/crdt/doc.hpp"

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
  std::string system_error;  // the system's own text of it, when the system failed the write
  std::filesystem::path target;
  // A write handed to its thread: the document's whole update, which the thread encoded, and its
  // digest (Unchanged when it is the one saved last, and nothing was written).
  std::vector<std::uint8_t> update;
  std::uint64_t digest = 0;
};

// Where the document stood when its update was taken: its state vector, and the count of its
// write transactions by then (the same count on the same document, nothing changed since).
struct DocumentMark {
  const platform::crdt::Doc* doc = nullptr;
  platform::crdt::StateVector state;
  std::uint64_t serial = 0;
  static DocumentMark of(const platform::crdt::Doc& d) { return {&d, d.state_vector(), d.write_serial()}; }
};

// A write of the sidecar on its own thread, and where the document stood when it was handed. Its
// future waits for the thread when it goes, so no write is cut short by the state going.
struct HandedWrite {
  DocumentMark mark;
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
  // Where the document stood when saved_update was taken from it.
  DocumentMark saved_mark;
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
// a sidecar was written.
class AutosaveOutlets {
 public:
  virtual ~AutosaveOutlets() = default;
  virtual void error_line(const std::string& line) const = 0;
  virtual void toast(const std::string& text) const = 0;
  virtual void annotations_saved(const std::filesystem::path& sidecar) const = 0;
};

// One autosave: returns at once outside a local document with its bytes in memory; otherwise
// compares the digest, skips an unmarked document that has no sidecar yet, and writes the state
// with the PDF embedded through the sidecar writer (temporary file, then rename).
// A write handed to its thread earlier is waited for first and told, so that writes land in
// order and the caller reads the state of the newest.
AutosaveResult autosave_annotations(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out);

// The periodic autosave, which the window does not wait for: a document with no write since the
// last save is unchanged at once; otherwise only what it gained since then (and its deletions)
// is encoded here, its owner's thread, and the thread of the write rebuilds the whole document
// from the update saved last and that, encodes and compares it, and writes the sidecar when it
// changed. While an earlier write is still running nothing new is handed (the next call catches
// up). Returns Handed, or what the synchronous call would.
AutosaveResult autosave_annotations_soon(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out);

// Tells what a handed write came to, once it has ended (or waits for it first, when `wait`): the
// state takes its digest, and a failure goes to the outlets as a synchronous one would. Returns
// whether a write was told.
bool take_written(AutosaveState& state, const AutosaveOutlets& out, bool wait);

}  // namespace client::document_actions::autosave
