#pragma once
// The library window's frame step, by what of the application each part reads or asks for: the
// board's side (library_window_board.cpp: the toasts, the thumbnails' textures, the menu's
// commands, the page a score opens at), the hub's card with the account's rooms
// (library_window_card.cpp), the start page's answers (library_window_start.cpp), the worker's
// answers (library_window_events.cpp), and the commands and the change of user
// (library_window_commands.cpp).
#include <filesystem>
#include <optional>
#include <string>

#include "client/src/frame/frame_step.hpp"
#include "client/src/library/manager.hpp"

namespace client::api {
struct RoomInfo;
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

using commands::Commands;

// library_window_board.cpp:
// A toast on the board.
void toast(Commands& out, std::string text);
// The thumbnails of the library that is open now, over its user's folder: made with the library
// and again after a change of user (the old one's textures go with it). The cache asks for a
// frame through the repaint handle the first step hands over.
void make_thumbnails(LibraryWindowState& w);
// The same, with the board's store for their textures as this frame's inputs give it.
void follow_thumbnails(LibraryWindowState& w, const LibraryInputs& in);
// The page a score was opened at, turned to in the first frame in which the board has it; it
// waits until then, whatever the window shows meanwhile.
void follow_pending_page(LibraryWindowState& w, const LibraryInputs& in, Commands& out, platform::shell::Frame& f);

// library_window_start.cpp:
// What the hub asked for when the start page drew it earlier in this frame, carried out now; the
// hub's layout is cleared when it was not drawn.
void take_hub_answers(LibraryWindowState& w, const LibraryInputs& in, Commands& out);
// A person's activity on the start page.
void show_person(Commands& out, const std::string& user);

// library_window_commands.cpp:
// The queued path of a run without a window, else the desktop's dialog: a folder to pick, or a
// file to save of this type under this name.
std::optional<std::filesystem::path> pick_folder(const LibraryInputs& in, const char* title);
std::optional<std::filesystem::path> pick_save(const LibraryInputs& in, const char* filter, const char* ext,
                                               const std::string& name);
// The File menu's "Import Library…": the archive chosen (the queued path in a run without a
// window), then its import begun through the application.
void import_library_archive(LibraryWindowState& w, const LibraryInputs& in);
// The starter scores put into a library that is new, through the document's session.
void seed_starter_scores(LibraryWindowState& w, const LibraryInputs& in);

// library_window_events.cpp:
// The library's answers from its worker this frame (taken by the caller with the manager's poll),
// each told in the dialog that waits for it or as a toast.
void take_answers(LibraryWindowState& w, Commands& out, platform::shell::Frame& f, library::PollReport report,
                  bool library_shown);

// library_window_card.cpp:
// Once per account, on the start page, the rooms are asked for, so the recent rooms' tiles know
// their owners and scores.
void ask_for_rooms_once(LibraryWindowState& w, const LibraryInputs& in, Commands& out);

}  // namespace client::library_window
