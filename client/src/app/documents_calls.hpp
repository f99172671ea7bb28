#pragma once
// The document commands (client/src/documents/documents.hpp) as the rest of the application calls
// them: over the application's own commands' state, with what they read of the others gathered
// here (made in documents_calls.cpp); a command of another module run on the open document; and
// the count of documents put on the board, for the files that only ask whether what they kept is
// of the document shown.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/frame/frame_step.hpp"

namespace client::document_actions {
struct DocumentSession;
struct DocumentWorld;
}  // namespace client::document_actions

namespace client::app {

namespace documents {

// What the document commands read of the application.
::client::documents::Deps deps(PdfViewerApp& app);

// The program's windows ask the user through the desktop's file dialogs.
void use_native_dialogs(PdfViewerApp& app);
// Opens a PDF, a picture or a sidecar with its PDF found, on the one road of every opener. The
// error is the sentence the user is shown. `remember` false opens it without moving it up the
// history (reopening the last one at start).
base::Result<void> open(PdfViewerApp& app, const std::filesystem::path& path, bool remember = true);
// Back to the dashboard, the marks saved first (or the user asked), unless `discard`.
void close(PdfViewerApp& app, bool discard = false);
// Whether the program may end now: the marks saved, or let go by the user.
bool may_quit(PdfViewerApp& app);
// The marks that could not be saved, kept aside as the program ends.
void keep_unsaved_marks(PdfViewerApp& app);

// Runs a command of another module on the application's document, lent to the session for the
// call as for the commands here (a load the command starts puts the new pages on the board).
void with_session(
    PdfViewerApp& app,
    const std::function<void(document_actions::DocumentSession&, document_actions::DocumentWorld&)>& command);
// The same for a command that reads no marks as records (the session's sidecar state stays
// empty): the frame's own calls, which copying every mark out of the document would make cost as
// much as the marks held.
void with_session_no_records(
    PdfViewerApp& app,
    const std::function<void(document_actions::DocumentSession&, document_actions::DocumentWorld&)>& command);

// Asks for a file (the queued path in a scripted run) and opens it; false when none was chosen or
// when, in a room, the question whether to leave it waits for the answer.
bool open_with_dialog(PdfViewerApp& app);

// How many documents have been put on the board (counted by the document commands): the count of
// the document shown; 0 without the commands' state.
std::uint64_t generation(const PdfViewerApp& app);

}  // namespace documents
}  // namespace client::app
