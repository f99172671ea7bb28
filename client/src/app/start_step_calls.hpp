#pragma once
// The start page's calls that other modules make without its state's header (start_step.hpp).
#include <cstdint>
#include <filesystem>
#include <vector>

#include "client/src/frame/frame_step.hpp"

namespace client::app::start {

// A score was opened for the create-room prompt: it is kept to host once it is the open document.
void host_if_armed(PdfViewerApp& app, const std::filesystem::path& path);
// Whether the create-room prompt waits for a score picked from the library.
bool library_pick_armed(const PdfViewerApp& app);
// The create-room prompt's pick from the library given up: whether the prompt waited for that
// pick (it waits no more).
bool disarm_library_pick(PdfViewerApp& app);

}  // namespace client::app::start
