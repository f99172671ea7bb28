#pragma once
// Adding pages to the open score: the File menu's "Add Pages" asks for a PDF or a picture and
// opens the Add Pages dialog over it; "Insert Blank Page" opens the blank-page dialog. What the
// dialogs answer is written over the score's file (a backup made once), the marks move down with
// their pages when the new ones go first, and the score reloads with a toast.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/adding_pages/pages_frame.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/sidecar/pages_shift.hpp"
#include "client/src/ui/crop_modal.hpp"
#include "client/src/ui/blank_modal.hpp"
#include "client/src/ui/chrome/blank_actions.hpp"
#include "client/src/pdf/page_ops.hpp"
#include "client/src/pdf/loader.hpp"

namespace client::documents {
struct DocumentsState;
}  // namespace client::documents
namespace client::library {
struct LibraryRuntime;
}  // namespace client::library
namespace client::document_actions {
using ::client::library::LibraryRuntime;
}  // namespace client::document_actions
namespace client::frame::commands {
struct Commands;
}

namespace client::adding_pages {

struct PagesState {
  // The Add Pages dialog while it is open, and the source's pages as a PDF.
  std::optional<pdf::page_ops::MergeDialogState> merge;
  std::vector<std::uint8_t> merge_source;
  // The receiving end of the source's page pictures, streamed from a worker while the dialog is
  // open (dropping it stops the worker), and one texture per source page: a white placeholder
  // until that page's picture comes.
  std::optional<pdf::LoadReceiver> previews;
  std::vector<std::uint64_t> preview_textures;
  // Where the dialog drew its Add Pages button last (for pointer scripts).
  theme::Rect merge_add_button;
  // The placement the dialog had when it last closed: the next one opens with it.
  bool merge_at_bottom = false;
  // The newest page shift this client wrote or applied (its sequence number).
  std::uint64_t last_seen_shift = 0;
  // A room state came without its marks: whether they, when they come, are the first document
  // this client takes in for the room's score.
  bool deferred_first = false;
  // The blank-page dialog while it is open.
  std::optional<ui::blank_modal::BlankModalState> blank_dialog;
  // Where the two dialogs drew their buttons last (for pointer scripts).
  ui::blank_modal::BlankLayout blank_buttons;
  theme::Rect merge_cancel_button;
};

// What the dialogs ask of the others whose owners live above this module: the settings, the
// open score's session and the opening of a file; every call is implemented by the application.
class Host {
 public:
  virtual ~Host() = default;
  // The settings' owner (made after the features are installed).
  virtual history::HistoryManager* history() const = 0;
  // Runs `call` on the open score's session.
  virtual void with_session(
      const std::function<void(document_actions::DocumentSession&, document_actions::DocumentWorld&)>& call) const = 0;
  // Opens a file as the score (its error when it fails).
  virtual base::Result<void> open_file(const std::filesystem::path& path) const = 0;
  // The File menu's Save (ask false) or Save As (ask true) of the open score's marks.
  virtual void save_annotations_action(bool ask) const = 0;
  // Whether the score may not be edited now (a participant who may only view the room), and
  // whether the rehearsal timeline is open: either stops pages from going in, even when it
  // began after a dialog was opened.
  virtual bool edits_blocked() const = 0;
  virtual bool timeline_open() const = 0;
  // The application's blank-page operations: the dialog opened in insert mode (the File menu's
  // "Insert Blank Page..."), and blank pages put into the open score (the dialog's confirm).
  virtual void open_insert_blank_modal() const = 0;
  virtual void apply_insert_blank(std::uint64_t count, pdf::PageColor color, bool at_bottom) const = 0;
  // The application's Add Pages operations: the File menu's action, a picked file made the
  // dialog's source, the dialog's "Add Pages" and its closing, and a merged score installed.
  virtual void handle_add_pages_action() const = 0;
  virtual void open_merge_source(const std::filesystem::path& path) const = 0;
  virtual void apply_merge() const = 0;
  virtual void close_merge_modal() const = 0;
  virtual void finish_splice(std::vector<std::uint8_t> bytes, std::uint64_t added, bool at_bottom) const = 0;
  // The application's record of pages put before the first: written for n pages (its seq taken
  // as seen), and read back as (seq, n).
  virtual void record_page_shift(std::uint64_t n) const = 0;
  virtual std::optional<std::pair<std::uint64_t, std::uint64_t>> read_page_shift() const = 0;
};

// What the dialogs read and ask of the others, bound once when the feature is installed: the
// open score and where the user is, the room (its viewers may only look), the board's pages and
// textures (its toasts too), the queue its page turns are asked through, the open score's
// documents; and the host, through which it reaches what lives above this module.
struct Deps {
  const canvas::DocumentState* document = nullptr;
  const model::AppMode* mode = nullptr;
  sync::RoomSession* room = nullptr;
  board::BoardState* board = nullptr;
  frame::commands::Commands* queue = nullptr;
  // The owner of the annotation document in view (none before one exists).
  const std::unique_ptr<platform::crdt::Doc>* annotations = nullptr;
  // The open score's documents: the session's memory between commands (the new score's marker
  // colour and, in a run without the desktop's file dialogs, the path a save takes), the file
  // dialogs (none in such a run) and the file the user picks to take pages from.
  documents::DocumentsState* documents = nullptr;
  // The library runtime: in a run without the desktop's dialogs, the path a save takes.
  document_actions::LibraryRuntime* library_runtime = nullptr;
  // The modal windows' separator line, the application's.
  theme::ModalRule modal_rule;
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// The File menu's dialogs, opened now: Add Pages asks for its source first; the blank-page dialog
// for the open score, or for a new score.
void handle_add_pages_action(const Deps& deps);
// The file at `path` read and made the source of the Add Pages dialog, which opens with the
// source's pages loading into its previews; a file that cannot be read or made a page says why.
void open_merge_source(PagesState& p, const Deps& deps, const std::filesystem::path& path, pdf::RepaintFn repaint = {});
void open_insert_blank_modal(PagesState& p, const Deps& deps);
void open_new_blank_score(PagesState& p, const Deps& deps);

// What the dialogs' buttons do: the open Add Pages dialog's pages added as chosen there, and
// blank pages inserted.
void apply_merge(PagesState& p, const Deps& deps);
// The Add Pages dialog closed: its source and previews dropped (the placement kept for the next).
void close_merge_modal(PagesState& p, const Deps& deps);
// A merged score installed as the open one: `added` pages went in at the bottom or on top (the
// marks then move down with their pages), written over the file (a backup made once) or handed
// to the room, then "Added {} page{}".
void finish_splice(const Deps& deps, std::vector<std::uint8_t> merged, std::uint64_t added,
                   bool at_bottom);
void insert_blank_pages(PagesState& p, const Deps& deps, const ui::chrome::BlankInsert& insert);

// After a document from the room was taken in: a shift newer than the last one seen moves the
// current page down with its music and scrolls there. `first`: the first document taken in for
// the score, whose marks and pages are already in the new numbering.
void follow_page_shift(PagesState& p, const Deps& deps, bool first);

// The Add Pages dialog's turn among the frame's dialogs, drawn while open with its answer carried
// out.
void merge_dialog_step(PagesState& p, const Deps& deps, platform::shell::Frame& f);
// The blank-page dialog drawn while open; when it closes it is dropped, and a confirm keeps its
// colour as the settings' last blank-page colour, then inserts the pages (through the host) or
// makes the new score. Nothing while it is closed.
void render_blank_modal(PagesState& p, const Deps& deps);

}  // namespace client::adding_pages
