#pragma once
// The document commands (open, save, close, export, crop, undo) acting on the application's own
// open document. The application holds the document once: its PDF and zoom in the canvas's
// `DocumentState`, its marks and undo history in the annotation document. For the length of one
// command they are moved into the commands' `DocumentSession` and moved back when it returns, so
// no second copy of the score or of its marks ever exists; what the session keeps between
// commands (the sidecar state read at open, the queued paths of a scripted run, the export and
// picture jobs) lives here.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/ui/chrome/gui.hpp"
#include "client/src/document_actions/command_state.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/model/app_mode.hpp"
#include "platform/src/shell/app.hpp"

namespace platform::crdt {
class Doc;
class UndoManager;
}  // namespace platform::crdt
namespace client::board {
struct BoardState;
}
namespace shared::document_geometry {
struct DocumentCrop;
struct NormRect;
}  // namespace shared::document_geometry
namespace client::geometry {
using shared::document_geometry::DocumentCrop;
}  // namespace client::geometry
namespace client::canvas {
struct DocumentState;
struct PageLoad;
}  // namespace client::canvas
namespace client::library {
struct LibraryRuntime;
}  // namespace client::library
namespace client::document_actions {
struct CropDialog;
using ::client::library::LibraryRuntime;
}  // namespace client::document_actions
namespace client::history {
class HistoryManager;
}
namespace client::os_open {
struct OsOpenState;
}
namespace client::modal_router {
enum class UnsavedMarksAnswer;
enum class RecoveredMarksAnswer;
}  // namespace client::modal_router

namespace client::documents {

namespace mode = model::mode;
using model::AppMode;

struct DocumentsState {
  // Between commands it holds no document, no PDF and no marks: those are the application's.
  document_actions::DocumentSession session;
  document_actions::PictureOpen picture;
  // Where the panel shown while a picture is converted put its spinner and its sentence.
  std::optional<ui::chrome::ConvertingPanel> converting_drawn;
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
  // Marks of the score just opened that an earlier session kept aside (they could not be saved
  // when it was told to end), offered until they are restored or let go.
  struct RecoveredMarks {
    std::filesystem::path pdf;
    std::shared_ptr<const sidecar::SidecarState> marks;
  };
  std::optional<RecoveredMarks> recovered;
  // The session while a command has the document (null between commands).
  document_actions::DocumentSession* lent = nullptr;

  DocumentsState();
  ~DocumentsState();
};

// What the document commands ask of the features around them; every call is implemented by the
// application.
class Host {
 public:
  virtual ~Host() = default;
  // Carries out at once the commands queued from a position on.
  virtual void carry_out_asked(std::size_t from) const = 0;
  // Whether the room's host made it read-only for this participant.
  virtual bool room_read_only() const = 0;
  // The width in points of the window the board is drawn in.
  virtual float window_width() const = 0;
  virtual history::HistoryManager* history() const = 0;
  // The handle through which the page loader asks for a frame.
  virtual platform::shell::RepaintHandle wake() const = 0;
  // The library told that a score's marks were written beside it.
  virtual void library_annotations_saved(const std::filesystem::path& sidecar) const = 0;
  // The library told that a PDF was opened, once its load has started.
  virtual void library_note_opened(const std::filesystem::path& pdf) const = 0;
  // The library runtime, whose queued paths a run without a window takes for its dialogs.
  virtual document_actions::LibraryRuntime* library_runtime() const = 0;
  // The file the user picks to open any score with: the application's member of this name over
  // pick_open_path below.
  virtual std::optional<std::filesystem::path> pick_open_path() const = 0;
  // Every player of the score stopped (a document goes).
  virtual void stop_playback() const = 0;
  // The metric ruler's click track dropped, and which ruler played forgotten.
  virtual void stop_ruler_audio() const = 0;
  // The audition of the document that goes ends, all of it back to its start.
  virtual void reset_audition_scoped_state() const = 0;
  // The room's comments kept for the next visit (nothing outside a room).
  virtual void cache_room_comments() const = 0;
  // The room's outgoing and incoming message channels dropped; the mode is left as it is.
  virtual void drop_room_channels() const = 0;
  // What was loaded cannot be undone.
  virtual void clear_undo() const = 0;
  virtual void leave_room() const = 0;
  // The open document's marks written beside it when they changed.
  virtual void autosave() const = 0;
  // The application's marks digest and its test of a state without marks.
  virtual document_actions::autosave::MarksTests marks_tests() const = 0;
  // The signed-in session's token; none signed out.
  virtual std::optional<std::string> session_token() const = 0;
  // The paths other starts and the link handler queued since the last frame.
  virtual std::vector<std::string> handed_over() const = 0;
  // The library opened, so that its import takes the files that are its own.
  virtual void open_library() const = 0;
  // A score the library opened: hosted when the create-room prompt waited for one, and split by
  // instrument over the score map (the session lent with the opened document).
  virtual void host_if_armed(const std::filesystem::path& path) const = 0;
  virtual void split_opened(document_actions::DocumentSession& session) const = 0;
  // A failure that is not the user's sent to the service as a crash report.
  virtual void report_crash(const std::string& text) const = 0;
  // The frame's step over what was dropped on the window (take_dropped_files below).
  virtual void take_dropped_files(platform::shell::Frame& f) const = 0;
  // The application's page loader over these PDF bytes (load_pdf below), and its status toast,
  // through which every command tells the user its outcome.
  virtual void load_pdf(base::SharedBytes bytes) const = 0;
  virtual void toast(std::string text) const = 0;
  // The application's document commands of these names (its members), which the File menu's
  // commands and the frame's poll of the QR export reach here.
  virtual void save_annotations_action(bool ask) const = 0;
  virtual void close_to_dashboard() const = 0;
  virtual void write_audio_qr_export(const document_actions::PendingAudioQrExport& pending,
                                     const document_actions::MintResult& mint) const = 0;
};

// What the document commands read and change of the others: the application's own document (its
// PDF and zoom, its marks and their undo), the board it is drawn on, the window's mode, the queue
// a new score's scroll to its top is asked through, and the host.
struct Deps {
  canvas::DocumentState* document = nullptr;
  std::unique_ptr<platform::crdt::Doc>* doc = nullptr;
  std::unique_ptr<platform::crdt::UndoManager>* undo = nullptr;
  // What makes a new document's undo manager (the application's own operation).
  document_actions::UndoMaker make_undo = nullptr;
  board::BoardState* board = nullptr;
  AppMode* mode = nullptr;
  frame::commands::Commands* queue = nullptr;
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// The program's windows ask the user through the desktop's file dialogs.
void use_native_dialogs(DocumentsState& st);

// Opens a PDF, a picture (converted on a worker, opened when the frame takes the result) or a
// sidecar with its PDF found. Leaves a room first. The error is the sentence the user is shown.
// `remember` false is the start-up reopening of the last one: it is recorded neither in the
// history nor in the library, its sidecar is not rewritten and the zoom stays unless remembered.
base::Result<void> open(DocumentsState& st, const Deps& d, const std::filesystem::path& path, bool remember = true);
// An opening still waiting for the user: the sidecar's PDF is being asked for in a file dialog
// beside the frames (under a `ResumeWith`, whose command is carried out again with the answer).
// Nothing was saved, left, opened or told yet; its error text is empty.
bool still_asking(const base::Result<void>& opened);

// The file the user picks to open: the one a scripted run queued in the library runtime, else the
// file dialog's answer (nothing when it was cancelled).
std::optional<std::filesystem::path> pick_file_to_open(DocumentsState& st, document_actions::LibraryRuntime* library,
                                                       const std::string& title, const std::string& filter,
                                                       const std::vector<std::string>& extensions);
// The open dialog of every kind the opening takes (scores, their marks' files, pictures), under
// the filter "Supported Files"; the queued path in a scripted run; nothing when cancelled.
std::optional<std::filesystem::path> pick_open_path(DocumentsState& st, document_actions::LibraryRuntime* library);
// Starts loading the pages of these PDF bytes as the open document's: the bytes become the
// document's, the blank page colour goes. During a command (an opening) the loader starts as the
// command hands the document back; otherwise at once.
void load_pdf(DocumentsState& st, const Deps& d, base::SharedBytes bytes);
// Asks for a file (the queued path in a scripted run) and opens it, leaving a room the user is in;
// false when none was chosen or it did not open.
bool open_with_dialog(DocumentsState& st, const Deps& d);
// Save (ask false) writes the sidecar beside the PDF; Save As asks where. True when written.
bool save(DocumentsState& st, const Deps& d, bool ask);
// Back to the dashboard: the marks are saved first; the PDF, its pages and its marks go. When
// they cannot be saved nothing goes: the user is asked first (`unsaved`), unless `discard`.
void close(DocumentsState& st, const Deps& d, bool discard = false);
// Whether the program may end now: the marks saved, or let go by the user. When they cannot be
// saved the user is asked, and the window stays.
bool may_quit(DocumentsState& st, const Deps& d);
// The answer to that question, as the frame takes it from the window.
void answer_unsaved(DocumentsState& st, const Deps& d, platform::shell::Frame& f,
                    modal_router::UnsavedMarksAnswer answer);
// Frame step: draws the question while it is open, and takes its answer; so too the offer of
// marks kept from an earlier session.
void unsaved_question(DocumentsState& st, const Deps& d, platform::shell::Frame& f);
// The program ends with marks that could not be saved (a quit signal, which asks nobody): unless
// the user let them go, they are kept in a recovery file in the settings folder.
void keep_unsaved_marks(DocumentsState& st, const Deps& d);
// The offer's answer: restored marks go on the score and are saved; either way the file goes.
void answer_recovered(DocumentsState& st, const Deps& d, modal_router::RecoveredMarksAnswer answer);
// The export request: true when the score has no audio notes and no masking tape (the export
// then runs at once), else the export dialog's counts are set and it is to be shown.
bool request_export_pdf(DocumentsState& st, const Deps& d);
// The plain export (true when a file was written), and the one with QR codes for the audio notes
// (links minted through the account service; the file is written when they come).
bool export_pdf_action(DocumentsState& st, const Deps& d);
void export_pdf_with_audio_qr_action(DocumentsState& st, const Deps& d);
// The QR export's file written with the links minted (or the reason there are none).
bool write_audio_qr_export(DocumentsState& st, const Deps& d, const document_actions::PendingAudioQrExport& pending,
                           const document_actions::MintResult& mint);
// One undo or redo step; a guest keeps the crop. True when a step was applied.
bool undo_step(DocumentsState& st, const Deps& d, bool undo);
// The rectangle found automatically over the content bounds the page loader reported and a copy
// of the page sizes.
shared::document_geometry::NormRect detected_crop_rect(const canvas::PageLoad& pages);
// What the crop dialog opens on for the page in view, `detected` the rectangle found
// automatically; none (and a toast) for a guest.
std::optional<document_actions::CropDialog> open_crop(DocumentsState& st, const Deps& d,
                                                      const shared::document_geometry::NormRect& detected);
// Writes a new crop of every page as one undo step; true when it changed.
bool apply_crop(DocumentsState& st, const Deps& d, const geometry::DocumentCrop& crop);

// Runs a command of another module on the application's document, lent to the session for the
// call as for the commands here (a load the command starts puts the new pages on the board).
using SessionCall = std::function<void(document_actions::DocumentSession&, document_actions::DocumentWorld&)>;
void with_session(DocumentsState& st, const Deps& d, const SessionCall& command);
// The same for a command that reads no marks as records (the session's sidecar state stays
// empty): the frame's own calls, which copying every mark out of the document would make cost as
// much as the marks held.
void with_session_no_records(DocumentsState& st, const Deps& d, const SessionCall& command);

// A room's score arrived (in a room): it is put on the board and its pages start loading, the
// first score of a room fitted to the window's width. A host's own open score, or the same
// score again, stays as it is.
void adopt_room_score(const Deps& d, const std::vector<std::uint8_t>& pdf);

// Opens what was dropped on the window in this frame: what carries no path and what is not a
// regular file are passed over, the library's own files go to the library, any other file opens;
// once a local document is open its undo is cleared and the rest of the drop is ignored.
void take_dropped_files(DocumentsState& st, os_open::OsOpenState& o, const Deps& d, platform::shell::Frame& f);

// Frame step: the picture conversion and the QR export answers, and the commands' toasts.
void poll(DocumentsState& st, const Deps& d, platform::shell::Frame& f);
// The audio QR export's tokens, once the service has answered (or its request ended unanswered).
void poll_audio_qr(DocumentsState& st, const Deps& d, platform::shell::Frame& f);
// Frame step: while a picture is converted, the screen that fills the window, with a repaint.
void show_converting_screen(DocumentsState& st, platform::shell::Frame& f);

// Fills the slots of the documents from outside ("handed-over documents": those other starts
// and the link handler queued, "dropped files": those dropped on the window, opened by the frame
// that takes them) and of the commands' jobs ("document jobs": the
// dialogs' answers, the picture conversion and the QR export; "unsaved marks": the question).
// Every one of them opens on the one road, `open`. Carries out the file's commands (OpenFile,
// Save, SaveAs, Quit) with their keys, and at once the library's OpenLibraryScore.
void install(DocumentsState& st, os_open::OsOpenState& opener, const Deps& d, frame::Registry& slots);

}  // namespace client::documents
