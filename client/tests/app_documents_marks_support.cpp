// The marks the tests of the application's documents, dialogs and pages store in the open score
// and read back (app_documents_state_support.hpp).
#include <optional>

#include "base/src/codec_templates.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/access.hpp"
#include "client/tests/app_documents_state_support.hpp"

namespace client::app::documents_test {

// Puts strokes, masks and comments into the open score's document, mostly by filling a fresh
// sidecar state and syncing it over, and reads them back by decoding the document again. The
// helpers keep no state of their own, so a read reflects the document as it is at that moment.
// They follow the application's annotations and document without a null check, so both must exist
// before a call.
void put_one_stroke(PdfViewerApp& app, std::uint16_t page) {
  sidecar::SidecarState marks;
  marks.strokes["s"] = model::StrokeData{"s", "", page, {{0.2f, 0.2f}, {0.6f, 0.6f}}, {0, 0, 0, 255}, 2};
  sidecar::sync_to_doc(marks, *app.annotations->doc);
}

void store_mask(PdfViewerApp& app, const shared::masking_tape::MaskingTapeData& tape) {
  sidecar::SidecarState state;
  state.masks[tape.id] = tape;
  sidecar::sync_to_doc(state, *app.annotations->doc);
}

void store_level_strokes(PdfViewerApp& app, const std::vector<std::pair<std::string, std::string>>& id_author) {
  sidecar::SidecarState s;
  float y = 0.2f;
  for (const auto& [id, author] : id_author) {
    model::StrokeData stroke;
    stroke.id = id;
    stroke.author = author;
    stroke.page_index = 0;
    stroke.points = {{0.2f, y}, {0.45f, y}, {0.7f, y}};
    stroke.thickness = 3;
    s.strokes[id] = stroke;
    y += 0.2f;
  }
  sidecar::sync_to_doc(s, *app.annotations->doc);
}
std::vector<std::string> stroke_ids(const PdfViewerApp& app) {
  std::vector<std::string> ids;
  for (const auto& [id, s] : sidecar::from_doc(*app.annotations->doc).strokes) ids.push_back(id);
  return ids;
}

// Skips the sidecar and writes the encoded record straight into the strokes map under its id,
// within one write transaction.
void put_record_stroke(PdfViewerApp& app, const std::string& id, const std::string& author) {
  model::StrokeData st{id, author, 0, {{0.3f, 0.5f}, {0.6f, 0.5f}}, {0, 0, 0, 255}, 2.0f};
  auto& doc = *app.annotations->doc;
  auto map = doc.get_or_insert_map("strokes_map");
  auto txn = doc.transact_mut();
  map.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(st)));
}
std::vector<std::uint8_t> document_update(PdfViewerApp& app) {
  auto txn = app.annotations->doc->transact();
  // The empty state vector asks for the whole document, not a difference from some earlier state.
  return txn->encode_state_as_update_v1({});
}
bool owner_erase_muted(const PdfViewerApp& app) { return access_of(app).muted; }

std::size_t stroke_count(const PdfViewerApp& app) { return sidecar::from_doc(*app.annotations->doc).strokes.size(); }
std::size_t shown_stroke_count(const PdfViewerApp& app) {
  std::size_t n = 0;
  // The access is taken once, so all strokes are judged by the same rights. Of three strokes with
  // one hidden, this counts 2 where stroke_count gives 3.
  const tools::AccessContext access = access_of(app);
  for (const auto& [id, s] : sidecar::from_doc(*app.annotations->doc).strokes)
    n += tools::shows_markup(access, id, s.author);
  return n;
}

bool comment_in_document(const PdfViewerApp& app, const std::string& id) {
  return ::client::rooms::comments::get_comment(*app.annotations->doc, id).has_value();
}

void store_comment(PdfViewerApp& app, const model::CommentData& comment) {
  sidecar::SidecarState state;
  state.comments[comment.id] = comment;
  sidecar::sync_to_doc(state, *app.annotations->doc);
}

std::optional<std::uint16_t> stroke_page(const PdfViewerApp& app) {
  const auto strokes = sidecar::from_doc(*app.annotations->doc).strokes;
  // No stroke and several strokes both give nullopt, so a page is returned only when it is clear
  // which stroke is meant.
  if (strokes.size() != 1) return std::nullopt;
  return strokes.begin()->second.page_index;
}

}  // namespace client::app::documents_test
