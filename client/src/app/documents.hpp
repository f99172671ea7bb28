#pragma once
// The document commands (open, save, close, export, crop, undo) acting on the application's own
// open document. The application holds the document once: its PDF and zoom in the canvas's
// `DocumentState`, its marks and undo history in the `AnnotationDocument`. For the length of one
// command they are moved into the commands' `DocumentSession` and moved back when it returns, so
// no second copy of the score or of its marks ever exists; what the session keeps between
// commands (the sidecar state read at open, the queued paths of a scripted run, the export and
// picture jobs) lives here.
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/app/documents_session.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/document_actions/command_state.hpp"
#include "client/src/document_actions/session.hpp"

namespace client::canvas {
struct DocumentCrop;
struct OpenedFile;
}  // namespace client::canvas
namespace client::document_actions {
struct CropDialog;
}  // namespace client::document_actions
namespace client::modal_router {
enum class UnsavedMarksAnswer;
}  // namespace client::modal_router

namespace client::app {

struct DocumentsState {
  // Between commands it holds no document, no PDF and no marks: those are the application's.
  document_actions::DocumentSession session;
  document_actions::PictureOpen picture;
  document_actions::ExportState export_state;
  document_actions::AudioQrExportJob qr_export;
  // The native file dialogs; none in a run without a window, which takes the session's queued
  // paths instead.
  std::unique_ptr<document_actions::Dialogs> dialogs;
  // Counts the documents put on the board, so that what is kept of one is known to be its.
  std::uint64_t generation = 0;
  // Asked when the marks could not be saved and the document was about to go: what was being
  // done (closing the score, or quitting), why the save failed, and the score's path when asked
  // (a Save As moves it, and the marks are then tried at the new place).
  struct UnsavedQuestion {
    bool quitting = false;
    std::string reason;
    std::optional<std::filesystem::path> path;
  };
  std::optional<UnsavedQuestion> unsaved;
  // The user let the marks go: the quit goes ahead without asking again.
  bool quit_without_saving = false;

  DocumentsState();
  ~DocumentsState();
};

namespace documents {

// The program's windows ask the user through the desktop's file dialogs.
void use_native_dialogs(PdfViewerApp& app);

// Opens a PDF, a picture (converted on a worker, opened when the frame takes the result) or a
// sidecar with its PDF found. Leaves a room first. The error is the sentence the user is shown.
// `remember` false opens it without moving it up the history (reopening the last one at start).
base::Result<void> open(PdfViewerApp& app, const std::filesystem::path& path, bool remember = true);
// Opens a PDF a worker has read and found to open already (a large file is not read on the
// frame), on the same road as `open`: its marks, the sidecar's upgrade, the library and history.
base::Result<void> open_read(PdfViewerApp& app, canvas::OpenedFile file);
// open_with_dialog is declared in documents_session.hpp.

// The file the user picks to open: the one a scripted run queued, else the file dialog's answer
// (nothing when it was cancelled).
std::optional<std::filesystem::path> pick_file_to_open(PdfViewerApp& app, const std::string& title,
                                                       const std::string& filter,
                                                       const std::vector<std::string>& extensions);
// Save (ask false) writes the sidecar beside the PDF; Save As asks where. True when written.
bool save(PdfViewerApp& app, bool ask);
// Back to the dashboard: the marks are saved first; the PDF, its pages and its marks go. When
// they cannot be saved nothing goes: the user is asked first (`unsaved`), unless `discard`.
void close(PdfViewerApp& app, bool discard = false);
// Whether the program may end now: the marks saved, or let go by the user. When they cannot be
// saved the user is asked, and the window stays.
bool may_quit(PdfViewerApp& app);
// The answer to that question, as the frame takes it from the window.
void answer_unsaved(PdfViewerApp& app, platform::shell::Frame& f, modal_router::UnsavedMarksAnswer answer);
// Frame step: draws the question while it is open, and takes its answer.
void unsaved_question(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);
// Starts the PDF export: straight away when there is nothing to ask (true when a file was
// written), otherwise the export dialog opens.
bool export_pdf(PdfViewerApp& app);
// The export dialog's answer: with or without masking tape, with QR codes for the audio notes
// (links minted through the account service) or plain.
void answer_export(PdfViewerApp& app, bool include_masking_tape, bool qr_codes);
// One undo or redo step; a guest keeps the crop. True when a step was applied.
bool undo_step(PdfViewerApp& app, bool undo);
// What the crop dialog opens on for the page in view; none (and a toast) for a guest.
std::optional<document_actions::CropDialog> open_crop(PdfViewerApp& app);
// Writes a new crop of every page as one undo step; true when it changed.
bool apply_crop(PdfViewerApp& app, const canvas::DocumentCrop& crop);

// Frame step: the picture conversion and the QR export answers, and the commands' toasts.
void poll(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace documents
}  // namespace client::app
