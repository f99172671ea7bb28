#pragma once
// The library window's frame step, by the application's state each part reaches: the board's side
// (library_window_board.cpp: the toasts, the thumbnails' textures, the menu choices handed on by
// name, the page a score opens at), the hub's card with the account's rooms
// (library_window_card.cpp), the start page's hooks and answers (library_window_start.cpp), the
// worker's answers (library_window_events.cpp), and the commands and the change of user
// (library_window_commands.cpp).
#include <filesystem>
#include <optional>
#include <string>

#include "client/src/frame/frame_step.hpp"

namespace client::api {
struct RoomInfo;
}

namespace client::app::library_window {

// library_window_board.cpp:
// A toast on the board, when there is one.
void toast(PdfViewerApp& app, std::string text);
// The cache of the library that is open now: built on first use and again after a change of user
// (the old one's textures go with it).
void follow_thumbnails(PdfViewerApp& app);
// The page a score was opened at, shown once all its pages are in; dropped when it did not open.
void follow_pending_page(PdfViewerApp& app, platform::shell::Frame& f);

// library_window_start.cpp:
// The start page's hooks into the library: the hub's card, and the create-room prompt's offer of
// the library's scores while it holds any.
void hook_start_page(PdfViewerApp& app);
// What the hub asked for when the start page drew it earlier in this frame, carried out now; the
// hub's layout is cleared when it was not drawn.
void take_hub_answers(PdfViewerApp& app, bool on_dashboard);
// A person's activity on the start page.
void show_person(PdfViewerApp& app, const std::string& user);

// library_window_commands.cpp:
// The queued path of a run without a window, else the desktop's dialog: a folder to pick, or a
// file to save of this type under this name.
std::optional<std::filesystem::path> pick_folder(PdfViewerApp& app, const char* title);
std::optional<std::filesystem::path> pick_save(PdfViewerApp& app, const char* filter, const char* ext,
                                               const std::string& name);
// The forScore dialog opens on a source the commands started to inspect.
void follow_forscore_start(PdfViewerApp& app);
// The starter scores put into a library that is new, through the document's session.
void seed_starter_scores(PdfViewerApp& app);
// A file the desktop asked to open, routed into the library when the library takes it (the
// forScore dialog opens on a forScore source); true when it did.
bool route_opened_file(PdfViewerApp& app, const std::string& path);

// library_window_events.cpp:
// The library's answers from its worker this frame, each told in the dialog that waits for it or
// as a toast.
void take_answers(PdfViewerApp& app, platform::shell::Frame& f);

// library_window_card.cpp:
// The library is one card of the start page, drawn where the page places it (in its column and
// its scroll area); what it asks for is carried out by the library's step after the page.
void draw_hub(PdfViewerApp& app, platform::shell::Frame& f);
// Once per account, on the start page, the rooms are asked for, so the recent rooms' tiles know
// their owners and scores.
void ask_for_rooms_once(PdfViewerApp& app);
// The account's side of the library's commands: the room search, and a room's details saved.
void search_rooms(PdfViewerApp& app, const std::string& query);
void save_room_info(PdfViewerApp& app, const std::string& code, const api::RoomInfo& info);

}  // namespace client::app::library_window
