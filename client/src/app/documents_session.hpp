#pragma once
// Running a command of another module on the application's open document, and opening a file the
// user picks, for the files that do not reach the commands' own state.
#include <functional>

namespace client::document_actions {
struct DocumentSession;
struct DocumentWorld;
}  // namespace client::document_actions

namespace client::app {

class PdfViewerApp;

namespace documents {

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

}  // namespace documents
}  // namespace client::app
