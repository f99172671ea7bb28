/*
 * Builds the marked documents and sidecar files that other tests start from. Marks are first put
 * together in a plain SidecarState, which is then either synced into an opened session's document
 * or encoded to bytes on disk.
 */
#include "client/tests/document_actions_marks_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "client/src/document_actions/open.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/tests/document_actions_support.hpp"

namespace document_actions_marks {

using namespace client::document_actions;
using document_actions_test::write_bytes;

namespace {

client::model::AudioData audio(std::string id, float y) {
  client::model::AudioData a;
  a.id = std::move(id);
  a.author = "Ana";
  a.pos = {0.5f, y};
  a.wav_bytes = {'R', 'I', 'F', 'F', 1, 2, 3, 4};
  return a;
}

}  // namespace

// A failed ASSERT returns from this function only, so the calling test would carry on with a
// session that has no marks.
void open_marked(DocumentSession& s, DocumentWorld& w, const fs::path& pdf) {
  ASSERT_EQ(open_file_path(s, w, pdf), OpenOutcome::Opened);
  client::sidecar::SidecarState marks;
  for (auto [id, y] : {std::pair{"a1", 0.2f}, {"a2", 0.5f}, {"a3", 0.8f}}) marks.audios.emplace(id, audio(id, y));
  shared::masking_tape::MaskingTapeData tape;
  tape.id = "t1";
  tape.end = {0.3f, 0.3f};
  marks.masks.emplace("t1", tape);
  // The same marks go into the document and the session's own state, so that the two agree before
  // a test changes either.
  client::sidecar::sync_to_doc(marks, *s.doc);
  *s.sidecar = marks;
}

client::sidecar::SidecarState with_stroke(std::string id) {
  client::sidecar::SidecarState s;
  client::model::StrokeData stroke;
  stroke.id = id;
  stroke.author = "Ana";
  stroke.points = {{0.1f, 0.2f}, {0.3f, 0.4f}};
  s.strokes.emplace(id, stroke);
  return s;
}

void write_sidecar(const fs::path& p, const client::sidecar::SidecarState& s) {
  write_bytes(p, client::sidecar::encode_sidecar(s));
}

}  // namespace document_actions_marks
