#include "client/src/document_actions/autosave.hpp"

#include <chrono>
#include <optional>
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
  state.saved_mark = DocumentMark::of(doc);
  state.saved_update = doc.encode_state_as_update_v1();
  state.saved_marks_digest = digest_of_update(state.saved_update);
}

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
WriteOutcome write_sidecar(sidecar::SidecarState sidecar_state, const fs::path& pdf, const base::SharedBytes& pdf_bytes) {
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
  // The writer records the path, encodes into a temporary file of its own beside the target,
  // and renames it over the target; an encoding that fails is a failed save like a failed write.
  auto saved = sidecar::save_to_disk(sidecar_state, pdf, &o.system_error);
  if (!saved) {
    o.error = saved.error();
    return o;
  }
  o.result = AutosaveResult::Written;
  return o;
}

// The state takes in what a write came to.
AutosaveResult take_outcome(AutosaveState& state, const AutosaveOutlets& out, std::vector<std::uint8_t> update,
                            std::uint64_t digest, DocumentMark mark, const WriteOutcome& o) {
  if (o.result == AutosaveResult::Failed) {
    tell_failure(state, out, o);
    return AutosaveResult::Failed;
  }
  state.saved_marks_digest = digest;
  state.saved_update = std::move(update);
  state.saved_mark = std::move(mark);
  if (o.result == AutosaveResult::Written) {
    state.failure_toast_shown = false;
    out.annotations_saved(o.target);
  }
  return o.result;
}

// The document's update and its digest when they differ from what was saved last; nothing when
// they do not (the state then keeps the newest equal update).
struct Changed {
  std::vector<std::uint8_t> update;
  std::uint64_t digest = 0;
};
std::optional<Changed> changed(AutosaveState& state, const platform::crdt::Doc& doc) {
  std::vector<std::uint8_t> update = doc.encode_state_as_update_v1();
  if (state.saved_marks_digest && update == state.saved_update) return std::nullopt;
  const std::uint64_t digest = digest_of_update(update);
  if (state.saved_marks_digest == digest) {
    state.saved_update = std::move(update);
    state.saved_mark = DocumentMark::of(doc);
    return std::nullopt;
  }
  return Changed{std::move(update), digest};
}

// No write transaction since the update saved last was taken from this very document.
bool untouched(const AutosaveState& state, const platform::crdt::Doc& doc) {
  return state.saved_marks_digest && state.saved_mark.doc == &doc && state.saved_mark.serial == doc.write_serial();
}

AutosaveResult attempt(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out) {
  if (!is_local(in)) return AutosaveResult::NotLocal;
  if (untouched(state, *in.doc)) return AutosaveResult::Unchanged;
  DocumentMark mark = DocumentMark::of(*in.doc);
  std::optional<Changed> c = changed(state, *in.doc);
  if (!c) return AutosaveResult::Unchanged;
  return take_outcome(state, out, std::move(c->update), c->digest, std::move(mark),
                      write_sidecar(sidecar::from_doc(*in.doc), *in.path, *in.pdf_bytes));
}

}  // namespace

bool take_written(AutosaveState& state, const AutosaveOutlets& out, bool wait) {
  if (!state.handed) return false;
  std::future<WriteOutcome>& f = state.handed->outcome;
  if (!wait && f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  WriteOutcome o = f.get();
  HandedWrite handed = std::move(*state.handed);
  state.handed.reset();
  if (take_outcome(state, out, std::move(o.update), o.digest, std::move(handed.mark), o) != AutosaveResult::Failed)
    state.failure.clear();
  return true;
}

AutosaveResult autosave_annotations(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out) {
  take_written(state, out, /*wait=*/true);
  const AutosaveResult result = attempt(state, in, out);
  // Nothing is owed once the marks are written, or are what was written last.
  if (result != AutosaveResult::Failed) state.failure.clear();
  return result;
}

AutosaveResult autosave_annotations_soon(AutosaveState& state, const AutosaveInput& in, const AutosaveOutlets& out) {
  take_written(state, out, /*wait=*/false);
  if (state.handed) return AutosaveResult::Handed;
  if (!is_local(in)) return AutosaveResult::NotLocal;
  if (untouched(state, *in.doc)) {
    state.failure.clear();
    return AutosaveResult::Unchanged;
  }
  // What the document gained since the update saved last, when that update is this document's;
  // the whole document otherwise (once, after another document's state was recorded).
  const bool grown = state.saved_marks_digest && state.saved_mark.doc == in.doc;
  DocumentMark mark = DocumentMark::of(*in.doc);
  std::vector<std::uint8_t> gained = in.doc->encode_state_as_update_v1(grown ? state.saved_mark.state : platform::crdt::StateVector{});
  std::vector<std::uint8_t> base = grown ? state.saved_update : std::vector<std::uint8_t>{};
  // The thread rebuilds the document from the two: the window's own document goes on changing.
  auto job = [base = std::move(base), gained = std::move(gained), saved = state.saved_marks_digest, pdf = *in.path,
              bytes = *in.pdf_bytes]() -> WriteOutcome {
    platform::crdt::Doc copy(1);
    auto failed = [&](const std::string& error) {
      WriteOutcome o;
      o.target = sidecar::sidecar_path(pdf);
      o.error = "the marks could not be read back for writing: " + error;
      return o;
    };
    if (!base.empty())
      if (auto applied = copy.apply_update_v1(base); !applied) return failed(applied.error());
    if (auto applied = copy.apply_update_v1(gained); !applied) return failed(applied.error());
    std::vector<std::uint8_t> update = copy.encode_state_as_update_v1();
    const std::uint64_t digest = digest_of_update(update);
    WriteOutcome o;
    if (saved == digest) {
      o.result = AutosaveResult::Unchanged;
      o.target = sidecar::sidecar_path(pdf);
    } else {
      o = write_sidecar(sidecar::from_doc(copy), pdf, bytes);
    }
    o.update = std::move(update);
    o.digest = digest;
    return o;
  };
  state.handed = HandedWrite{std::move(mark), std::async(std::launch::async, std::move(job))};
  return AutosaveResult::Handed;
}

}  // namespace client::document_actions::autosave
