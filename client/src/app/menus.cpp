#include "client/src/app/menus.hpp"

#include <string>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/canvas/page_view.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/gui.hpp"
#include "client/src/chrome/rail_gui.hpp"

namespace client::app::menus {

using chrome::ChordAction;
using chrome::MenuAction;

void take_pick(PdfViewerApp& app, const chrome::MenuPick& pick) {
  if (app.menus && pick.row) app.menus->picked = pick.row;
}

chrome::ChordContext chord_context(const PdfViewerApp& app) {
  chrome::ChordContext ctx;
  ctx.modal = app.modals && modals::any_open(app);
  ctx.in_room = std::holds_alternative<mode::Room>(app.mode);
  if (const auto* room = std::get_if<mode::Room>(&app.mode)) ctx.host = room->hosted;
  ctx.may_share = std::holds_alternative<mode::LocalDocument>(app.mode) || (ctx.in_room && ctx.host);
  return ctx;
}

namespace {

void turn_page(PdfViewerApp& app, platform::shell::Frame& f, bool forward) {
  BoardState& b = *app.board;
  const std::size_t pages = b.pages.page_count();
  if (pages == 0) return;
  b.canvas.scroll_request = canvas::spread_step(b.canvas.current_page, forward, pages, b.view.mode, b.view.cover);
  f.request_repaint();
}

void document_changed(PdfViewerApp& app, platform::shell::Frame& f) {
  if (app.board->frame) app.board->frame->document_changed = true;
  f.request_repaint();
}

// Work another window owns: written down by name for it.
void hand_on(PdfViewerApp& app, const char* name) { app.board->deferred_calls.emplace_back(name); }

}  // namespace

void carry_out(PdfViewerApp& app, platform::shell::Frame& f, const chrome::MenuRow& row) {
  if (!row.enabled) return;
  f.request_repaint();
  switch (row.action) {
    case MenuAction::None: break;
    case MenuAction::OpenFile: documents::open_with_dialog(app); break;
    case MenuAction::Save: documents::save(app, false); break;
    case MenuAction::SaveAs: documents::save(app, true); break;
    case MenuAction::ExportPdf: modals::export_pdf(app); break;
    case MenuAction::Quit: f.close_window(); break;
    case MenuAction::Undo:
    case MenuAction::Redo:
      if (documents::undo_step(app, row.action == MenuAction::Undo)) document_changed(app, f);
      break;
    case MenuAction::DeleteSelection:
      if (delete_selected_markup(app)) document_changed(app, f);
      break;
    case MenuAction::SearchPdf: modals::toggle_search(app); break;
    case MenuAction::ChooseTool:
      if (app.chrome) app.chrome->current_tool = chrome::tool_of_name(row.tool);
      break;
    case MenuAction::NextPage: turn_page(app, f, true); break;
    case MenuAction::PreviousPage: turn_page(app, f, false); break;
    case MenuAction::About: app.modals->windows.show_about_window = true; break;
    case MenuAction::ExportScore: hand_on(app, "export_musicxml"); break;
    case MenuAction::AddPages: hand_on(app, "add_pages"); break;
    case MenuAction::InsertBlankPage: hand_on(app, "insert_blank_page"); break;
    case MenuAction::ImportForscore: hand_on(app, "import_forscore"); break;
    case MenuAction::ExportLibrary: hand_on(app, "export_library"); break;
    case MenuAction::ImportLibrary: hand_on(app, "import_library"); break;
    case MenuAction::Preferences: hand_on(app, "open_preferences"); break;
    case MenuAction::ShareRoom: hand_on(app, "trigger_share_room"); break;
    case MenuAction::SendRecap: hand_on(app, "send_recap"); break;
    case MenuAction::RequestPresent: hand_on(app, "trigger_request_present"); break;
    case MenuAction::StartPresenting: hand_on(app, "crown_presenter"); break;
    case MenuAction::StopPresenting: hand_on(app, "stand_down_as_presenter"); break;
    case MenuAction::OpenStory: hand_on(app, "open_story"); break;
  }
}

bool carry_out_chord(PdfViewerApp& app, platform::shell::Frame& f, ChordAction action) {
  switch (action) {
    case ChordAction::ToggleSearch:
      if (std::holds_alternative<mode::Dashboard>(app.mode)) return true;
      modals::toggle_search(app);
      break;
    case ChordAction::OpenFile: documents::open_with_dialog(app); break;
    case ChordAction::OpenCrop: modals::open_crop(app); break;
    case ChordAction::ToggleComments: app.modals->comments_panel = !app.modals->comments_panel; break;
    case ChordAction::ImportForscore: hand_on(app, "import_forscore"); break;
    case ChordAction::OpenPreferences: hand_on(app, "open_preferences"); break;
    default: return false;
  }
  f.request_repaint();
  return true;
}

void menu_choices(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!app.menus || !app.menus->picked) return;
  const chrome::MenuRow row = std::move(*app.menus->picked);
  app.menus->picked.reset();
  carry_out(app, f, row);
}

}  // namespace client::app::menus
