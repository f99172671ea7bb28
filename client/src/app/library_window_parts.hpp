#pragma once
// The library window's frame step split by what each part reaches, so that each file parses only
// the application's state it uses: the board's side (library_window_board.cpp: the toasts, the
// thumbnails' textures, the menu choices handed on by name, the page a score opens at) and the
// hub's card on the start page (library_window_card.cpp).
#include <string>

#include "client/src/app/frame_step.hpp"

namespace client::app::library_window {

// A toast on the board, when there is one.
void toast(PdfViewerApp& app, std::string text);
// The cache of the library that is open now: built on first use and again after a change of user
// (the old one's textures go with it).
void follow_thumbnails(PdfViewerApp& app);
// The menu choices handed on by name ("import_forscore", "export_library", "import_library",
// "show_library"), taken off the board and carried out.
void take_menu_choices(PdfViewerApp& app, platform::shell::Frame& f);
// The page a score was opened at, shown once all its pages are in; dropped when it did not open.
void follow_pending_page(PdfViewerApp& app, platform::shell::Frame& f);
// The library is one card of the start page, drawn where the page places it (in its column and
// its scroll area); what it asks for is carried out by the library's step after the page.
void draw_hub(PdfViewerApp& app, platform::shell::Frame& f);

}  // namespace client::app::library_window
