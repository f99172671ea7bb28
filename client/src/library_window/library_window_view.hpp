#pragma once
// The score library window's content and the answers of its screens and dialogs, over the
// screens' state and the layout they fill in; the window's own records are not needed here
// (library_window/library_window_state.hpp).
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "client/src/frame/frame_step.hpp"
#include "client/src/library_window/library_window_layout.hpp"
#include "client/src/document_actions/library_glue.hpp"
#include "client/src/library/forscore_dialog.hpp"
#include "client/src/library/tspak_dialog.hpp"
#include "client/src/library/ui_state.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"

namespace client::api {
struct RoomLibrary;
}
namespace client::library {
class ThumbnailCache;
}

namespace client::library_window {
struct LibraryInputs;
struct LibraryWindowState;
}
namespace client::frame::commands {
struct Commands;
}

namespace client::library_window {

namespace commands = frame::commands;

// The strips' Confirm Delete and Reset Sample Scores chips: fixed colours per theme.
theme::ChipStyle danger_chip_style(theme::AppTheme theme);

// What the Rooms face shows: the rooms the last search found, whether an account is signed in,
// and the codes of the rooms with people in them now.
struct RoomsOnline {
  const api::RoomLibrary* library = nullptr;
  bool signed_in = false;
  const std::set<std::string>* live = nullptr;
  // The first pages of the scores (none: every page is drawn as a plain sheet).
  library::ThumbnailCache* thumbnails = nullptr;
  // Draws the start page's recent rooms in the Recent face's band (none: the band shows only the
  // recently opened scores).
  std::function<void()> recent_rooms;
};

// The library window's content inside an open toolkit window: the header with the import and
// export buttons, the confirmations, the search and category chips, and the face the state
// chooses; at most one action.
std::optional<document_actions::LibraryAction> render_library(const shared::library::UserLibraryManifest& manifest,
                                                              library::LibraryUiState& ui, std::uint64_t indexing,
                                                              LibraryWindowLayout& layout,
                                                              const RoomsOnline& rooms = {});

// The forScore import dialog over the window's record of it, with this library's libraries and
// folders to choose from (library_window/library_window_dialogs.cpp); at most one choice.
namespace forscore_import_modal {
std::optional<library::ForscoreDialogAction> render(LibraryWindowState& w,
                                                    const shared::library::UserLibraryManifest& manifest);
// The "Folder" dropdown's rows: "No folder" (none), every virtual folder of the library, and
// "+ New Folder…", whose value is a text no folder path can be (it is not UTF-8).
std::vector<theme::DropdownItem<std::optional<std::string>>> folder_choices(
    const shared::library::UserLibraryManifest& manifest);
// The row the dialog's state has chosen, and a chosen row carried into the state.
std::optional<std::string> folder_value(const library::ForscoreImportState& d);
void choose_folder(library::ForscoreImportState& d, const std::optional<std::string>& value);
}
// What a library archive window answered this frame: its Export or Import button, and Cancel or
// the window closed. The library's step carries it out.
struct ArchiveAnswer {
  bool confirm = false;
  bool cancel = false;
};
// The export window over the export prompt; the import window over the archive's import, in
// its phase (only its choice of policy is changed here).
namespace tspak_export_dialog {
ArchiveAnswer render(LibraryWindowState& w);
}
namespace tspak_import_modal {
std::optional<library::TspakImportOutcome> render(LibraryWindowState& w);
}

// An answer handed from one slot to another (library_window/library_window_hub_answer.cpp). The later answer wins:
// `from` is moved into `slot` when it holds an action.
void take_answer(std::optional<document_actions::LibraryAction>& slot,
                 std::optional<document_actions::LibraryAction>&& from);
// `slot` becomes `from`, empty or not.
void assign_answer(std::optional<document_actions::LibraryAction>& slot,
                   std::optional<document_actions::LibraryAction>&& from);
// The answer, moved out of its slot.
std::optional<document_actions::LibraryAction> moved_answer(std::optional<document_actions::LibraryAction>& slot);
// The answer taken out of its slot, which is left empty.
std::optional<document_actions::LibraryAction> taken_answer(std::optional<document_actions::LibraryAction>& slot);

// What a library screen asked for, carried out now; files the command opens are opened after it.
void carry_out(LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out,
               const document_actions::LibraryAction& action);
// What the forScore dialog asked for.
void apply_forscore(LibraryWindowState& w, const LibraryInputs& in,
                    const library::ForscoreDialogAction& action);

}  // namespace client::library_window
