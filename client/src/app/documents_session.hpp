#pragma once
// Running a command of another module on the application's open document, for the files that lend
// it to the document commands' session and need not parse the commands' own state for it.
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

}  // namespace documents
}  // namespace client::app
