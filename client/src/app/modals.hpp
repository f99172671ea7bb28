#pragma once
// The dialogs over the board, drawn every frame in the modal router's fixed order: the crop and
// PDF export dialogs with their answers carried out by the document commands, the question asked
// before a file opens over a room, the update and About windows; and the search bar.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "client/src/app/frame_step.hpp"
#include "client/src/chrome/page_dialogs.hpp"
#include "client/src/chrome/pdf_export_dialog.hpp"
#include "client/src/modal_router/frame.hpp"
#include "client/src/modal_router/router.hpp"
#include "client/src/modal_router/search_bar.hpp"

namespace client::app {

struct ModalsState {
  // The search bar, the pending open question and the update and About windows.
  modal_router::RouterWindows windows;
  std::optional<chrome::CropModalState> crop;
  std::optional<chrome::PdfExportDialogState> pdf_export;
  // The comments panel's switch (Ctrl+M); its window belongs to the rooms' comments.
  bool comments_panel = false;
  // The bytes the search workers share, and the document they were taken from.
  modal_router::PdfBytes search_pdf;
  std::uint64_t search_pdf_of = 0;
  // How a search runs and where its worker starts (tests run both at once).
  modal_router::SearchWork search_work = modal_router::search_document;
  modal_router::StartWorker start_worker = modal_router::start_detached;
  // The steps drawn in the last frame, in order.
  std::vector<modal_router::Step> drawn;
};

namespace modals {

// Which dialogs are open, as the router reads them.
modal_router::OpenDialogs open_dialogs(const PdfViewerApp& app);
// Whether any dialog holds the board this frame.
bool any_open(const PdfViewerApp& app);

// Ctrl+F and Edit ▸ Search: opens the bar, or closes it when open.
void toggle_search(PdfViewerApp& app);
// Ctrl+Shift+M: the crop dialog on the page in view (a guest is told why not).
void open_crop(PdfViewerApp& app);
// Starts a PDF export; the dialog opens when the score has audio notes or masking tape.
void export_pdf(PdfViewerApp& app);

// Frame step: the search answers, the bar, then every open dialog in the router's order.
void render_frame_modals(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace modals
}  // namespace client::app
