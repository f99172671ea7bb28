#pragma once
// Adding pages to the open score: the File menu's "Add Pages" asks for a PDF or a picture and
// opens the Add Pages dialog over it; "Insert Blank Page" opens the blank-page dialog. What the
// dialogs answer is written over the score's file (a backup made once), the marks move down with
// their pages when the new ones go first, and the score reloads with a toast.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/app/pages_frame.hpp"
#include "client/src/app/pages_requests.hpp"
#include "client/src/sidecar/pages_shift.hpp"
#include "client/src/chrome/dialogs_gui.hpp"
#include "client/src/chrome/page_dialogs.hpp"
#include "client/src/chrome/blank_actions.hpp"
#include "client/src/chrome/merge_dialog.hpp"
#include "client/src/pdf/merge_previews.hpp"

namespace client::app {

struct PagesState {
  // The Add Pages dialog while it is open, and the source's pages as a PDF.
  std::optional<pdf::MergeDialogState> merge;
  std::vector<std::uint8_t> merge_source;
  // The source's page pictures being drawn off the frame, and their textures once made.
  std::unique_ptr<pdf::MergePreviewJob> previews;
  std::vector<std::uint64_t> preview_textures;
  // Where the dialog drew its Add Pages button last (for pointer scripts).
  theme::Rect merge_add_button;
  // The newest page shift this client wrote or applied (its sequence number).
  std::uint64_t last_seen_shift = 0;
  // A room state came without its marks: whether they, when they come, are the first document
  // this client takes in for the room's score.
  bool deferred_first = false;
  // The blank-page dialog while it is open.
  std::optional<chrome::BlankModalState> blank;
  // Where the two dialogs drew their buttons last (for pointer scripts).
  chrome::BlankLayout blank_buttons;
  theme::Rect merge_cancel_button;
};

namespace pages {

// What the dialogs' buttons do: the open Add Pages dialog's pages added as chosen there, and
// blank pages inserted.
void add_chosen_pages(PdfViewerApp& app);
void insert_blank_pages(PdfViewerApp& app, const pdf::BlankInsert& insert);

// Pages put before the first: every mark of the document moves down n pages and the shift is
// recorded in it, for the room's other participants to follow.
void shift_for_pages_on_top(PdfViewerApp& app, platform::crdt::Doc& doc, std::uint64_t n);
// After a document from the room was taken in: a shift newer than the last one seen moves the
// current page down with its music and scrolls there. `first`: the first document taken in for
// the score, whose marks and pages are already in the new numbering.
void follow_page_shift(PdfViewerApp& app, bool first);

}  // namespace pages
}  // namespace client::app
