/*
 * Reads and writes the crop and rotation, held as one encoded value in a map of the shared
 * document. The dialog starts from the stored crop or a detected rectangle; its result passes a
 * permission check, sanitising and a comparison before it is written. Undo and redo steps compare
 * the crop before and after, and put it back when the participant may not crop.
 */
#include "client/src/document_actions/crop.hpp"

#include <algorithm>

#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/access.hpp"
#include "platform/src/crdt/undo.hpp"

namespace client::document_actions {

namespace {
constexpr std::string_view kCropMap = "document_crop_map";
constexpr std::string_view kCropKey = "crop";

// Exact comparison, field by field: the smallest difference in one edge counts as another crop.
bool same_crop(const geometry::DocumentCrop& a, const geometry::DocumentCrop& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
         a.rotation_degrees == b.rotation_degrees;
}
}  // namespace

bool may_crop(const DocumentSession& s) {
  if (s.mode == Mode::Dashboard) return false;
  if (s.mode == Mode::Room) return s.is_host;
  return true;
}

geometry::DocumentCrop stored_crop_or_full(const crdt::Doc& doc) {
  auto txn = doc.transact();
  if (!txn) return geometry::DocumentCrop{};
  return sidecar::stored_document_crop(doc, *txn).value_or(geometry::DocumentCrop{});
}

geometry::NormRect detected_crop_rect(std::span<const std::optional<geometry::NormRect>> content_bounds,
                                      std::span<const geometry::PageSize> page_sizes) {
  return geometry::auto_crop_rect(content_bounds, page_sizes);
}

std::optional<CropDialog> open_crop_modal(DocumentSession& s, std::size_t current_page, std::size_t page_count,
                                          const geometry::NormRect& detected) {
  if (page_count == 0 || s.mode == Mode::Dashboard) return std::nullopt;
  if (s.mode == Mode::Room && !s.is_host) {
    toast(s, "Only the room host can crop and rotate document margins.");
    return std::nullopt;
  }
  CropDialog d;
  // The check for zero pages above keeps `page_count - 1` from wrapping. Page index 9 of a 4-page
  // document becomes 3.
  d.page = std::min(current_page, page_count - 1);
  std::optional<geometry::DocumentCrop> stored;
  if (auto txn = s.doc->transact()) stored = sidecar::stored_document_crop(*s.doc, *txn);
  d.detected = detected;
  if (stored && !same_crop(*stored, geometry::DocumentCrop{})) {
    d.rect = stored->rect();
    d.rotation = stored->rotation_degrees;
  } else {
    geometry::NormRect r = d.detected;
    // Corners are put in order before clamping: left 0.8 and right 0.2 become 0.2 and 0.8.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    d.rect = r.clamped();
    d.rotation = 0;
  }
  return d;
}

bool apply_document_crop(DocumentSession& s, const geometry::DocumentCrop& requested) {
  if (!may_crop(s)) return false;
  // Sanitised before the comparison, so a request that differs only until it is sanitised writes
  // nothing and adds no undo step.
  const geometry::DocumentCrop crop = requested.sanitized();
  if (same_crop(crop, stored_crop_or_full(*s.doc))) return false;
  auto map = s.doc->get_or_insert_map(kCropMap);
  // Ends the undo step being gathered, so the crop does not merge with the edits before it; the
  // second call below does the same for the edits after it.
  s.undo->stop_capturing();
  {
    auto txn = s.doc->transact_mut();
    if (!txn) return false;
    const auto encoded = crop.encode();
    map.insert(*txn, kCropKey, crdt::Value::bytes(encoded));
    txn->commit();
  }
  s.undo->stop_capturing();
  return true;
}

bool document_undo_step(DocumentSession& s, bool undo) {
  // Taken before the step, since afterwards the old crop could no longer be read from the
  // document.
  const geometry::DocumentCrop before = stored_crop_or_full(*s.doc);
  auto stepped = undo ? s.undo->undo() : s.undo->redo();
  if (!stepped || !*stepped) return false;
  if (!may_crop(s) && !same_crop(before, stored_crop_or_full(*s.doc))) {
    auto map = s.doc->get_or_insert_map(kCropMap);
    if (auto txn = s.doc->transact_mut("document_crop_guard")) {
      const auto encoded = before.encode();
      map.insert(*txn, kCropKey, crdt::Value::bytes(encoded));
      txn->commit();
    }
  }
  *s.sidecar = sidecar::from_doc(*s.doc);
  return true;
}

}  // namespace client::document_actions
