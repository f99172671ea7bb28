#pragma once
// The start page as the rest of the application calls it (start_step_calls.cpp, the one start page
// file that sees the whole application), without the start page's state header (start_step.hpp).
#include <filesystem>

#include "client/src/frame/frame_step.hpp"
#include "client/src/start_page/start_action.hpp"

namespace client::start_page::start {
struct Deps;
}

namespace client::app {
namespace start {

// What the page's steps read of the application and ask of it.
::client::start_page::start::Deps deps(PdfViewerApp& app);
// A score was opened for the create-room prompt: it is kept to host once it is the open document.
void host_if_armed(PdfViewerApp& app, const std::filesystem::path& path);
// Whether the create-room prompt waits for a score picked from the library.
bool library_pick_armed(const PdfViewerApp& app);

}  // namespace start
}  // namespace client::app
