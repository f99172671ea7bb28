#include "client/src/document_actions/autosave.hpp"

#include <system_error>

#include "base/src/hash.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::document_actions::autosave {

namespace fs = std::filesystem;

std::uint64_t digest_of_update(std::span<const std::uint8_t> update) {
  base::SipHasher13 h(0, 0);
  h.write_u64_le(update.size());
  h.write(update);
  return h.finish();
}

std::uint64_t marks_digest(const platform::crdt::Doc& doc) { return digest_of_update(doc.encode_state_as_update_v1()); }

bool is_unmarked(const sidecar::SidecarState& state) {
  static const std::uint64_t empty = sidecar::sidecar_size(sidecar::SidecarState{});
  return sidecar::sidecar_size(state) == empty;
}

void record_saved(AutosaveState& state, const platform::crdt::Doc& doc) {
  state.saved_update = doc.encode_state_as_update_v1();
  state.saved_marks_digest = digest_of_update(state.saved_update);
}

namespace {

AutosaveResult attempt(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out) {
  if (!in.local_document || !in.path || in.path->empty() || in.pdf_bytes == nullptr || !in.pdf_bytes->has_value() ||
      in.doc == nullptr)
    return AutosaveResult::NotLocal;
  std::vector<std::uint8_t> update = in.doc->encode_state_as_update_v1();
  if (state.saved_marks_digest && update == state.saved_update) return AutosaveResult::Unchanged;
  const std::uint64_t digest = digest_of_update(update);
  if (state.saved_marks_digest == digest) {
    state.saved_update = std::move(update);
    return AutosaveResult::Unchanged;
  }

  sidecar::SidecarState sidecar_state = sidecar::from_doc(*in.doc);
  const fs::path target = sidecar::sidecar_path(*in.path);
  std::error_code ec;
  // A sidecar whose marks were all erased is rewritten empty; an unmarked score with none gets none.
  if (is_unmarked(sidecar_state) && !fs::is_regular_file(target, ec)) {
    state.saved_marks_digest = digest;
    state.saved_update = std::move(update);
    return AutosaveResult::SkippedUnmarked;
  }
  sidecar_state.embedded_pdf = **in.pdf_bytes;
  // The writer records the path, encodes into a temporary file of its own beside the target,
  // and renames it over the target; an encoding that fails is a failed save like a failed write.
  auto saved = sidecar::save_to_disk(sidecar_state, *in.path);
  if (!saved) {
    if (out.error_line) out.error_line(std::string(kFailureLine) + saved.error() + "\n");
    if (!state.failure_toast_shown && out.toast) out.toast(std::string(kFailureToast));
    state.failure_toast_shown = true;
    state.failure = saved.error();
    return AutosaveResult::Failed;
  }
  state.saved_marks_digest = digest;
  state.saved_update = std::move(update);
  state.failure_toast_shown = false;
  if (out.annotations_saved) out.annotations_saved(target);
  return AutosaveResult::Written;
}

}  // namespace

AutosaveResult autosave_annotations(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out) {
  const AutosaveResult result = attempt(state, in, out);
  // Nothing is owed once the marks are written, or are what was written last.
  if (result != AutosaveResult::Failed) state.failure.clear();
  return result;
}

}  // namespace client::document_actions::autosave
