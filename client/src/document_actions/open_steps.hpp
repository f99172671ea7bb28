#pragma once
// The steps that opening a PDF and opening a converted picture share (open.cpp, where they are
// defined, and open_picture.cpp).
#include <filesystem>
#include <optional>

#include "client/src/document_actions/command_state.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::document_actions::open_steps {

// Forgets the room the document was shared in, if any: the document opened is a local one. (The
// application saved the document being left and closed the room's connection before the open.)
void leave_any_room(DocumentSession& s);
// Hands the PDF's bytes to the page loader: they become the session's, the blank page colour goes
// and the load is counted (the pages start when the command hands the document back).
void load_pdf(DocumentSession& s, base::SharedBytes bytes);
// The opener's load: through the application's loader when the world has one, else the above.
void load_opened_pdf(DocumentSession& s, const DocumentWorld& world, base::SharedBytes bytes);
// Replaces the document, its undo history and the annotations when another PDF opens.
void switch_pdf(DocumentSession& s, const fs::path& pdf);
// The sidecar at p, when it is a file that decodes. One that is there but does not decode is set
// aside, and the toast says where it went. The PDF it carries is read, or left unread.
std::optional<sidecar::SidecarState> read_sidecar(DocumentSession& s, const fs::path& p,
                                                  sidecar::EmbeddedPdf embedded = sidecar::EmbeddedPdf::Read);

}  // namespace client::document_actions::open_steps
