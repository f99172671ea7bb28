#include "client/src/document_actions/autosave.hpp"

#include <optional>
#include <system_error>

#include "base/src/utf8.hpp"

#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::document_actions::autosave {

namespace fs = std::filesystem;

void record_saved(AutosaveState& state, std::uint64_t digest) { state.saved_marks_digest = digest; }

namespace {

bool is_local(const AutosaveInput& in) {
  return in.local_document && in.path && !in.path->empty() && in.pdf_bytes != nullptr && in.pdf_bytes->has_value() &&
         in.doc != nullptr;
}

// The line gives the system's text of the error; the dialogs that tell of unsaved marks later take
// the whole sentence, which names the file.
void tell_failure(AutosaveState& state, const AutosaveOutlets& out, const WriteOutcome& o) {
  const std::string& error = o.error;
  out.error_line(std::string(kFailureLine) + (o.system_error.empty() ? error : o.system_error) + "\n");
  if (!state.failure_toast_shown) out.toast(std::string(kFailureToast));
  state.failure_toast_shown = true;
  state.failure = error;
}

// What the write of a sidecar state from the document comes to; `target` is the sidecar's path.
WriteOutcome write_sidecar(sidecar::SidecarState sidecar_state, const fs::path& pdf, const base::SharedBytes& pdf_bytes,
                           IsUnmarked is_unmarked) {
  WriteOutcome o;
  o.target = sidecar::sidecar_path(pdf);
  std::error_code ec;
  // A sidecar whose marks were all erased is rewritten empty; an unmarked score with none gets none.
  if (is_unmarked(sidecar_state) && !fs::is_regular_file(o.target, ec)) {
    o.result = AutosaveResult::SkippedUnmarked;
    return o;
  }
  sidecar_state.embedded_pdf = *pdf_bytes;
  // (bytes read from the file after it was opened: one that could no longer be read leaves the
  // sidecar as it was rather than write one without its PDF)
  if (sidecar_state.embedded_pdf->empty()) {
    o.error = "the PDF could not be read back from its file";
    return o;
  }
  // The file's bytes are encoded in memory first, then written to a temporary file beside the
  // target and renamed over it.
  sidecar_state.pdf_path = base::utf8_lossy(pdf.native());
  const sidecar::Bytes encoded = sidecar::encode_sidecar(sidecar_state);
  auto saved = sidecar::write_sidecar_bytes(encoded, pdf, &o.system_error);
  if (!saved) {
    o.error = saved.error();
    return o;
  }
  o.result = AutosaveResult::Written;
  return o;
}

// The state takes in what a write came to.
AutosaveResult take_outcome(AutosaveState& state, const AutosaveOutlets& out, std::uint64_t digest,
                            const WriteOutcome& o) {
  if (o.result == AutosaveResult::Failed) {
    tell_failure(state, out, o);
    return AutosaveResult::Failed;
  }
  state.saved_marks_digest = digest;
  if (o.result == AutosaveResult::Written) {
    state.failure_toast_shown = false;
    out.annotations_saved(o.target);
  }
  return o.result;
}

AutosaveResult attempt(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out) {
  if (!is_local(in)) return AutosaveResult::NotLocal;
  const std::uint64_t digest = in.marks.digest(*in.doc);
  if (state.saved_marks_digest == digest) return AutosaveResult::Unchanged;
  return take_outcome(state, out, digest,
                      write_sidecar(sidecar::from_doc(*in.doc), *in.path, *in.pdf_bytes, in.marks.unmarked));
}

}  // namespace

AutosaveResult autosave_annotations(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out) {
  const AutosaveResult result = attempt(state, in, out);
  // Nothing is owed once the marks are written, or are what was written last.
  if (result != AutosaveResult::Failed) state.failure.clear();
  return result;
}

}  // namespace client::document_actions::autosave
