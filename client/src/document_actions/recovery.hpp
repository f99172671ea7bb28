#pragma once
// Marks that could not be written beside their score when the program was told to end (a quit
// signal with the disk full or the score's folder read-only) are kept in a recovery file of their
// own in the settings folder, and offered when that score is opened again. The file is a sidecar
// without its PDF, named after a digest of the score's path; it goes once its marks are taken
// back or let go.
#include <filesystem>
#include <optional>

#include "base/src/result.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::document_actions::recovery {

// The folder the recovery files sit in, beside the settings file.
std::filesystem::path folder_of(const std::filesystem::path& settings_file);
// The recovery file of the score at `pdf` in `folder`.
std::filesystem::path file_for(const std::filesystem::path& folder, const std::filesystem::path& pdf);

// Writes the marks of the score at `pdf` (without the PDF) to its recovery file.
base::Result<void> keep(const std::filesystem::path& folder, const std::filesystem::path& pdf,
                        sidecar::SidecarState marks);
// The marks kept for the score at `pdf`, when a recovery file that belongs to it can be read.
std::optional<sidecar::SidecarState> kept(const std::filesystem::path& folder, const std::filesystem::path& pdf);
// Removes the score's recovery file (nothing when there is none).
void drop(const std::filesystem::path& folder, const std::filesystem::path& pdf);

}  // namespace client::document_actions::recovery
