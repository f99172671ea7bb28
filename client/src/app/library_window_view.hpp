#pragma once
// The score library window's content and the answers of its screens and dialogs, over the
// window's own records (app/library_window_state.hpp).
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "client/src/app/frame_step.hpp"
#include "client/src/app/library_window_state.hpp"

namespace client::api {
struct RoomLibrary;
}

namespace client::app::library_window {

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

// What a library screen asked for, carried out now; files the command opens are opened after it.
void carry_out(PdfViewerApp& app, const document_actions::LibraryAction& action);
// What the forScore dialog asked for.
void apply_forscore(PdfViewerApp& app, const library::ForscoreDialogAction& action);

}  // namespace client::app::library_window
