// The application's masking tape operations: each reads the document and the tape settings of this
// frame and calls the tape tool's own functions (client/src/notation_tools/masking_tape_tool.hpp).
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/placement.hpp"

namespace client::app {

namespace mt = ::shared::masking_tape;

namespace {

// Folds two absent cases into one null: no annotation state at all, and state that holds no
// document. The pointer is borrowed from the application's owner, so use it within the call and
// don't store it.
const platform::crdt::Doc* tape_doc(const PdfViewerApp& app) {
  return app.annotations && app.annotations->doc ? app.annotations->doc.get() : nullptr;
}

// Built anew for each call. The members below that use it test tape_doc first, so a context is
// made only while there is a document to work on.
notation_tools::TapeContext tapes_of(const PdfViewerApp& app) {
  return instrument_steps::tape_context(instrument_calls::deps(app));
}

}  // namespace

std::optional<mt::MaskingTapeData> PdfViewerApp::masking_tape(std::string_view id) const {
  if (!tape_doc(*this)) return std::nullopt;
  return notation_tools::masking_tape(tapes_of(*this), id);
}

// Needs the document alone, so it skips building a tape context. The && also keeps a null document
// from being dereferenced.
bool PdfViewerApp::has_masking_tapes() const {
  const platform::crdt::Doc* doc = tape_doc(*this);
  return doc && notation_tools::has_masking_tapes(*doc);
}

// An empty Cover comes back both without a document and when the transaction is refused. The clock
// value is the caller's, so tapes painted with the same now_ms are judged at the same moment.
mt::Cover PdfViewerApp::mask_cover(std::string_view id, std::uint64_t now_ms) {
  const platform::crdt::Doc* doc = tape_doc(*this);
  if (!doc) return {};
  // Lives until the function returns, so the lookup below reads through it. Nothing called while
  // it is held should open another one on this document.
  auto txn = doc->transact();
  // Asked while the page is painted: a transaction refused there (another one open) shows the tape
  // uncovered for that frame rather than ending the program.
  if (!txn) return {};
  return notation_tools::mask_cover(*txn, tapes_of(*this).tracker, id, now_ms);
}

bool PdfViewerApp::tape_down_at(std::uint16_t page, std::array<float, 2> point, float screen_width,
                                float screen_height, float zoom) const {
  const platform::crdt::Doc* doc = tape_doc(*this);
  if (!doc) return false;
  // The five floats are matched by position: x, y, screen width, screen height, zoom. Two swapped
  // values would still compile.
  return tools::tape_down_at(access_of(*this), *doc, page, {point[0], point[1], screen_width, screen_height, zoom});
}

std::optional<mt::MaskingTapeData> PdfViewerApp::masking_tape_at(std::uint16_t page, std::array<float, 2> point,
                                                                 float width, float height) const {
  const platform::crdt::Doc* doc = tape_doc(*this);
  if (!doc) return std::nullopt;
  // Read at each call, so a changed view filter counts from the next query on. tape_down_at goes
  // by the user's access instead, and the two can therefore answer differently for one point.
  const tools::MarkFilter shown = view_filter();
  return tools::masking_tape_at(*doc, page, point, width, height, shown);
}

// The end comes before the start. A plain point converts to an optional one, so two points given
// in the wrong order would compile unnoticed.
bool PdfViewerApp::place_masking_tape(std::uint16_t page, std::optional<std::array<float, 2>> end,
                                      std::array<float, 2> start, float width, float height) {
  if (!tape_doc(*this)) return false;
  notation_tools::TapeContext c = tapes_of(*this);
  return notation_tools::place_masking_tape(c, page, end, start, width, height);
}

// Takes the tape by value and moves it on, so a caller may move its own in. Without a document the
// write is dropped and the caller isn't told.
void PdfViewerApp::write_masking_tape(mt::MaskingTapeData tape) {
  if (!tape_doc(*this)) return;
  notation_tools::TapeContext c = tapes_of(*this);
  notation_tools::write_masking_tape(c, std::move(tape));
}

void PdfViewerApp::write_mask_state(std::string_view id, const mt::MaskStateData& state) {
  if (!tape_doc(*this)) return;
  notation_tools::TapeContext c = tapes_of(*this);
  notation_tools::write_mask_state(c, id, state);
}

// The length is in milliseconds: a flash of two seconds is 2000.
bool PdfViewerApp::flash_masking_tape(std::string_view id, std::uint32_t length_ms) {
  if (!tape_doc(*this)) return false;
  notation_tools::TapeContext c = tapes_of(*this);
  return notation_tools::flash_masking_tape(c, id, length_ms);
}

// The menus' Peek All and Mask All call the notation_tools functions themselves, so a rule added
// in this member or the next would not reach them.
bool PdfViewerApp::mask_all_masks() {
  if (!tape_doc(*this)) return false;
  notation_tools::TapeContext c = tapes_of(*this);
  return notation_tools::mask_all_masks(c);
}

bool PdfViewerApp::peek_all_masks(bool instant) {
  if (!tape_doc(*this)) return false;
  notation_tools::TapeContext c = tapes_of(*this);
  return notation_tools::peek_all_masks(c, instant);
}

}  // namespace client::app
