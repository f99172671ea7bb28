#pragma once
// The open score as the document commands see it: plain state that the commands change and that
// tests build without a window. The application object keeps one of these and hands the commands
// the outside world (dialogs, the library, the history, the room) as `DocumentWorld`.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <array>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "base/src/shared_bytes.hpp"
#include "client/src/document_actions/autosave.hpp"
#include "platform/src/crdt/doc.hpp"

namespace platform::crdt {
class UndoManager;
}
namespace client::sidecar {
struct SidecarState;
}
namespace client::tools {
}

namespace client::library {
struct LibraryRuntime;
}  // namespace client::library

namespace client::document_actions {

using ::client::library::LibraryRuntime;

namespace fs = std::filesystem;
namespace crdt = platform::crdt;
using Bytes = std::vector<std::uint8_t>;

enum class Mode : std::uint8_t { Dashboard, LocalDocument, Room };

// Makes the undo manager of a collaborative document: which of its maps undo tracks, and how.
using UndoMaker = crdt::UndoManager (*)(crdt::Doc& doc);

struct Toast {
  std::string text;
  std::chrono::steady_clock::time_point at;
};

// A history entry as the open command reads it.
struct RememberedFile {
  std::string id;  // the PDF path as text, or a room code
  bool remote_room = false;
  std::optional<float> zoom_factor;
  std::optional<std::array<std::uint8_t, 3>> blank_color;
};

struct DocumentSession {
  Mode mode = Mode::Dashboard;
  std::string room_code;  // in a room
  bool is_host = false;   // in a room: this participant hosts it
  bool read_only = false;
  std::optional<fs::path> current_pdf_path;
  base::SharedBytes pdf_bytes;
  float zoom = 1.0f;
  std::optional<std::array<std::uint8_t, 3>> blank_color;
  std::unique_ptr<crdt::Doc> doc;
  std::unique_ptr<crdt::UndoManager> undo;
  // The marks as records (client/src/sidecar/sidecar_state.hpp), held behind a pointer. Made by the
  // constructor; empty only in a session moved from.
  std::unique_ptr<sidecar::SidecarState> sidecar;
  std::optional<std::uint64_t> saved_digest;
  std::optional<Toast> toast;
  // A run without a window: no native dialog opens, the library runtime's queued paths are taken
  // instead.
  bool sandboxed = false;
  // How many page loads were started, and with which bytes last (the loader itself belongs to
  // the frame).
  std::uint64_t loads_started = 0;
  // Set by an opening of the PDF already open: its document, and what undo can take back, stay.
  bool undo_kept = false;

  // Defined in session.cpp, where the document, its undo manager and the records are complete.
  DocumentSession();
  DocumentSession(DocumentSession&&) noexcept;
  DocumentSession& operator=(DocumentSession&&) noexcept;
  ~DocumentSession();
  // The application's maker of undo managers, handed in by whoever lends the session its
  // document; unset, the document library's manager over every mark map.
  UndoMaker make_undo = nullptr;
  // A fresh empty document with a new undo manager.
  void fresh_document();
  // A new undo manager over the document kept (after pages were spliced into it).
  void fresh_undo();
  bool has_pages() const { return pdf_bytes.has_value(); }
};

// Sets the one transient message and its time.
void toast(DocumentSession& s, std::string text);

// What became of a file dialog since the last frame asked.
struct DialogNews {
  bool answered = false;               // it was answered or cancelled (a command may have run again)
  std::optional<std::string> problem;  // the sentence for the user when it could not be shown
};

// The native file dialogs: zenity in the program, a queue in tests.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // How the command being carried out is carried out again once a dialog it opens is answered
  // (see ZenityDialogs); gives the one it replaces. Without one a dialog is waited for.
  virtual std::function<void()> resume_with(std::function<void()>) { return {}; }
  // Asked once a frame: what became of the open dialog.
  virtual DialogNews poll() { return {}; }
  // A dialog is open and its answer awaited.
  virtual bool dialog_open() const { return false; }
  // The command that opened the dialog now open did nothing yet and waits for its answer: it is
  // carried out again when the user cancels too, then seeing no file chosen.
  virtual void again_when_cancelled() {}
  // The chosen file, or none when cancelled.
  virtual std::optional<fs::path> open_file(const std::string& title, const std::string& filter_name,
                                            const std::vector<std::string>& extensions) = 0;
  virtual std::optional<fs::path> save_file(const std::string& title, const std::string& filter_name,
                                            const std::vector<std::string>& extensions,
                                            const std::string& proposed_name) = 0;
  // A folder for several exported files.
  virtual std::optional<fs::path> pick_folder(const std::string& title) = 0;
};

// While it lives, the dialogs resume the command being carried out with `again`.
class ResumeWith {
 public:
  ResumeWith(Dialogs* dialogs, std::function<void()> again) : d_(dialogs) {
    if (d_) before_ = d_->resume_with(std::move(again));
  }
  ~ResumeWith() {
    if (d_) d_->resume_with(std::move(before_));
  }
  ResumeWith(const ResumeWith&) = delete;
  ResumeWith& operator=(const ResumeWith&) = delete;

 private:
  Dialogs* d_;
  std::function<void()> before_;
};

// What the commands tell, and ask of, the rest of the application. Every member may be empty.
struct DocumentWorld {
  Dialogs* dialogs = nullptr;
  // The library runtime, whose queued paths a run without a window takes in place of the dialogs
  // (none: nothing is queued).
  LibraryRuntime* library = nullptr;
  std::vector<RememberedFile> history;  // in history order
  // The application's marks digest and its test of a state without marks: the opener records the
  // digest of what it loaded, and tells of marks added to a score's own only when it had some.
  autosave::MarksTests marks;
  float screen_width = 612.0f;
  std::function<void(const std::string&)> out_line;  // standard output
  std::function<void(const std::string&)> err_line;  // standard error
  std::function<void(const std::string&)> crash_report;
  // The library: a sidecar was written; a PDF was opened (its record marked opened, or the file
  // queued for adding).
  std::function<void(const fs::path&)> library_annotations_saved;
  std::function<void(const fs::path&)> library_note_opened;
  std::function<void(const std::string& id, float zoom)> history_track;
  // The application's page loader, given the bytes of the PDF opened (none: the session only
  // records them, and the caller starts the pages).
  std::function<void(base::SharedBytes)> load_pdf;
  // The start-up reopening of the most recent score: it rewrites no sidecar and keeps the zoom
  // the board has unless the history remembers one for the score (and its caller records it
  // neither in the history nor in the library).
  bool reopening = false;
  // Drops the page images and the list of page sizes of the document being closed.
  std::function<void()> drop_pages;
  std::function<base::Result<void>(const fs::path&, std::span<const std::uint8_t>)> write;
};

// Every file this module writes goes through `write` (tests put a failing writer here); without
// one, through the atomic replacement: the earlier file stays whole when a write fails.
// `system_error`, where given, gets the system's own text of the error a failed write met (empty
// for a failure of the writer's own, or of a replaced writer).
base::Result<void> write_out(const DocumentWorld& world, const fs::path& target, std::span<const std::uint8_t> bytes,
                             std::string* system_error = nullptr);

}  // namespace client::document_actions
