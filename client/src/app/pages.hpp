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

#include "client/src/app/frame_step.hpp"
#include "client/src/chrome/dialogs_gui.hpp"
#include "client/src/chrome/page_dialogs.hpp"
#include "client/src/pdf/blank_actions.hpp"
#include "client/src/pdf/merge_dialog.hpp"
#include "client/src/pdf/merge_previews.hpp"
#include "platform/src/crdt/doc.hpp"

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
  // The blank-page dialog while it is open.
  std::optional<chrome::BlankModalState> blank;
  // Where the two dialogs drew their buttons last (for pointer scripts).
  chrome::BlankLayout blank_buttons;
  theme::Rect merge_cancel_button;
};

namespace pages {

// The record of the last insertion of pages before the first, kept in the annotation document's
// "room_metadata" under "last_page_shift" as "{seq}:{n}" so that the other copies of the document
// can follow: the sequence number and the number of pages. Nothing when missing or not of that
// form (both parts unsigned decimal numbers within 64 bits, a leading "+" allowed).
std::optional<std::pair<std::uint64_t, std::uint64_t>> read_page_shift(const platform::crdt::Doc& doc);
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_page_shift(std::string_view text);
// Writes the record of n pages inserted at the top (seq one past the last, 1 for the first);
// returns the seq written, or 0 for n = 0 (nothing written).
std::uint64_t record_page_shift(platform::crdt::Doc& doc, std::uint64_t n);

// What the dialogs' buttons do: the open Add Pages dialog's pages added as chosen there, and
// blank pages inserted.
void add_chosen_pages(PdfViewerApp& app);
void insert_blank_pages(PdfViewerApp& app, const pdf::BlankInsert& insert);

// The start page's "New Blank Score": the blank-page dialog for a new score, opened in the next
// frame (callers hand on "new_blank_score" in the board's deferred calls, or call this).
void request_new_blank_score(PdfViewerApp& app);

// Frame step: takes the handed-on menu choices, draws the dialogs and carries out their
// answers.
void step(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace pages
}  // namespace client::app
