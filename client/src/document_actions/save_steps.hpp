#pragma once
// The steps that saving and exporting share (save.cpp, where they are defined, and
// save_audio_qr.cpp).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "client/src/document_actions/command_state.hpp"
#include "client/src/document_actions/session.hpp"

namespace client::document_actions::save_steps {

// Writes one line to the output when there is one.
void say(const std::function<void(const std::string&)>& line, const std::string& text);
// The path to save to: the one the dialog gives; none in the sandbox, which opens no dialog.
std::optional<fs::path> ask_save(DocumentSession& s, DocumentWorld& world, const std::string& filter,
                                 const std::string& ext, const std::string& proposed);
// export_annotations(s, include_masking_tape), moved into `out` (a file that holds the state only
// through a pointer then needs none of its records).
void export_annotations_into(sidecar::SidecarState& out, const DocumentSession& s, bool include_masking_tape);

}  // namespace client::document_actions::save_steps
