#pragma once
// The crop and turn of every page, one value of the collaborative document that a room shares:
// the dialog's starting rectangle, writing a new crop as an undo step of its own, and the undo
// step that keeps the crop of a document this participant may not crop.
#include <optional>
#include <span>
#include <vector>

#include "client/src/geometry/geometry.hpp"
#include "client/src/geometry/page_size.hpp"
#include "client/src/document_actions/session.hpp"

namespace client::document_actions {

// Anyone alone, only the host in a room, nobody on the dashboard.
bool may_crop(const DocumentSession& s);

// The stored crop; the full page when none is stored or the document is busy.
geometry::DocumentCrop stored_crop_or_full(const crdt::Doc& doc);

struct CropDialog {
  geometry::NormRect detected;
  std::size_t page = 0;
  geometry::NormRect rect;
  std::uint16_t rotation = 0;
};

// The document's content rectangle found automatically over its pages' content bounds.
geometry::NormRect detected_crop_rect(std::span<const std::optional<geometry::NormRect>> content_bounds,
                                      std::span<const geometry::PageSize> page_sizes);

// Opens the dialog, for a document of `page_count` pages, on the stored crop, or on the detected
// rectangle `detected` (corners in order, clamped) when none is stored or it is the full page
// unturned. A guest gets the toast instead.
std::optional<CropDialog> open_crop_modal(DocumentSession& s, std::size_t current_page, std::size_t page_count,
                                          const geometry::NormRect& detected);

// Writes the sanitised crop when it differs from the stored one, as one undo step, in one
// transaction (which the room is sent as the frame's changes). True when the stored crop changed.
bool apply_document_crop(DocumentSession& s, const geometry::DocumentCrop& crop);

// One step of undo (or redo). A participant who may not crop keeps the crop as it was while the
// rest of the step is applied. The annotations are read again from the document. True when a
// step was applied.
bool document_undo_step(DocumentSession& s, bool undo);

}  // namespace client::document_actions
