#include "client/src/app/modals.hpp"

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/dialogs_gui.hpp"
#include "client/src/document_actions/crop.hpp"
#include "client/src/chrome/export_gui.hpp"
#include "client/src/modal_router/results.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/theme/style.hpp"

namespace client::app::modals {

namespace mr = modal_router;

modal_router::OpenDialogs open_dialogs(const PdfViewerApp& app) {
  mr::OpenDialogs d;
  const ModalsState& m = *app.modals;
  d.crop = m.crop.has_value();
  d.pdf_export = m.pdf_export.has_value();
  d.pending_os_open = app.os_open->pending_os_open.has_value();
  d.update = m.windows.show_update_window;
  d.about = m.windows.show_about_window;
  d.comments_panel = m.comments_panel;
  return d;
}

bool any_open(const PdfViewerApp& app) {
  const mr::OpenDialogs d = open_dialogs(app);
  return d.crop || d.pdf_export || d.pending_os_open || d.update || d.about;
}

void toggle_search(PdfViewerApp& app) {
  mr::SearchBar& bar = app.modals->windows.search;
  if (bar.open) {
    mr::close_search(bar);
    bar.open = false;
  } else {
    bar.open = true;
  }
}

void open_crop(PdfViewerApp& app) {
  const auto dialog = documents::open_crop(app);
  if (!dialog) return;
  const auto pages = static_cast<uint32_t>(app.board->pages.sizes.size());
  app.modals->crop = chrome::open_crop_state(document_actions::stored_crop_or_full(*app.annotations->doc),
                                             dialog->detected, static_cast<uint32_t>(dialog->page), pages);
}

void export_pdf(PdfViewerApp& app) {
  documents::export_pdf(app);
  const auto& asked = app.documents->export_state.dialog;
  if (asked) app.modals->pdf_export = chrome::open_pdf_export(asked->audio_notes, asked->masking_tapes);
}

namespace {

// The search workers share the open document's bytes: they are copied once for each document,
// and only once the bar is open.
const mr::PdfBytes& search_bytes(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  const auto& bytes = app.document->pdf_bytes;
  const std::uint64_t of = bytes ? app.documents->generation : 0;
  if (of != m.search_pdf_of || (bytes && !m.search_pdf)) {
    m.search_pdf = bytes ? std::make_shared<const std::vector<uint8_t>>(*bytes) : nullptr;
    m.search_pdf_of = of;
  }
  return m.search_pdf;
}

void draw_crop(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  chrome::CropPageInfo info;
  const auto& sizes = app.board->pages.sizes;
  info.page_count = static_cast<uint32_t>(sizes.size());
  const std::size_t page = mr::crop_page(m.crop->page, sizes.size());
  if (page < sizes.size()) info.page_size = theme::Vec2{sizes[page].width, sizes[page].height};
  const auto choice = chrome::render_crop_dialog(*m.crop, info, theme::active_theme());
  if (!choice) return;
  if (const auto* apply = std::get_if<chrome::CropApply>(&*choice)) documents::apply_crop(app, apply->crop);
  m.crop.reset();
}

void draw_pdf_export(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  const auto choice = chrome::render_pdf_export_dialog(*m.pdf_export);
  if (!choice) return;
  const chrome::PdfExportDialogState asked = *m.pdf_export;
  m.pdf_export.reset();
  const DocumentsState& d = *app.documents;
  const mr::PdfExportDecision next = mr::decide_pdf_export(*choice, chrome::prints_tape(asked), asked.tape_count,
                                                           d.dialogs == nullptr, d.qr_export.pending.has_value());
  switch (next.next) {
    case mr::PdfExportNext::Nothing: app.documents->export_state.dialog.reset(); break;
    case mr::PdfExportNext::PlainExport: documents::answer_export(app, next.include_masking_tape, false); break;
    case mr::PdfExportNext::QrExport: documents::answer_export(app, next.include_masking_tape, true); break;
    case mr::PdfExportNext::StillPreparingToast: show_toast(*app.board, mr::kStillPreparing); break;
  }
}

// The question asked before a file opens over a room, and the update and About windows.
void draw_router_windows(PdfViewerApp& app) {
  ModalsState& m = *app.modals;
  auto& pending = app.os_open->pending_os_open;
  if (pending) m.windows.pending_os_open = std::filesystem::path(*pending);
  mr::RouterServices services;
  services.open_file.open_file_path = [&app](const std::filesystem::path& p) {
    if (auto opened = app.open_file_path(p); !opened)
      show_toast(*app.board, "Failed to open " + p.filename().string() + ": " + opened.error());
  };
  services.open_file.mode = [&app] {
    return std::holds_alternative<mode::Room>(app.mode)            ? mr::ModeKind::Room
           : std::holds_alternative<mode::LocalDocument>(app.mode) ? mr::ModeKind::LocalDocument
                                                                   : mr::ModeKind::Dashboard;
  };
  services.open_file.clear_undo = [&app] { app.clear_annotation_undo(); };
  // The question's answer may open the file, which may in turn leave the room.
  pending.reset();
  mr::render_router_windows(m.windows, services);
  if (m.windows.pending_os_open) pending = m.windows.pending_os_open->string();
}

}  // namespace

void render_frame_modals(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!app.modals || !f.imgui()) return;
  ModalsState& m = *app.modals;
  mr::SearchBar& bar = m.windows.search;
  if (mr::receive_search(bar)) f.request_repaint();
  if (!std::holds_alternative<mode::Dashboard>(app.mode)) {
    static const mr::PdfBytes kNone;
    mr::render_search_bar(bar, f.fullscreen(), f.time(), bar.open ? search_bytes(app) : kNone, m.search_work,
                          m.start_worker);
    // The board turns to the page of the current match.
    if (bar.jump && bar.current < bar.results.size()) {
      app.board->canvas.scroll_request = bar.results[bar.current].page;
      bar.jump = false;
      f.request_repaint();
    }
    // A search in flight or an edit waiting for its rest needs frames of its own.
    if (bar.receiver || bar.edited_at) f.request_repaint_after(std::chrono::milliseconds(50));
  } else if (bar.open) {
    mr::close_search(bar);
    bar.open = false;
  }
  m.drawn = mr::steps_to_draw(open_dialogs(app));
  bool router_windows_drawn = false;
  for (const mr::Step step : m.drawn) {
    switch (step) {
      case mr::Step::Crop:
        if (m.crop) draw_crop(app);
        break;
      case mr::Step::PdfExport:
        if (m.pdf_export) draw_pdf_export(app);
        break;
      case mr::Step::OpenFileQuestion:
      case mr::Step::UpdateWindow:
      case mr::Step::AboutWindow:
        if (!router_windows_drawn) draw_router_windows(app);
        router_windows_drawn = true;
        break;
      default:
        // The lesson, verdict, bar-fixer, score-map, merge, blank-page, comments and room windows
        // are drawn by their own modules' steps.
        break;
    }
  }
  if (any_open(app)) f.request_repaint_after(std::chrono::milliseconds(250));
}

}  // namespace client::app::modals
