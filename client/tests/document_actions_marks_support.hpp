#pragma once
// Documents and sidecars with marks, which the open, save and export tests share
// (document_actions_marks_support.cpp).
#include <filesystem>
#include <string>

#include "client/src/document_actions/command_state.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/sidecar/sidecar_types.hpp"

namespace document_actions_marks {

// A local document opened from `pdf`, with three audio notes and a tape in the document.
void open_marked(client::document_actions::DocumentSession& s, client::document_actions::DocumentWorld& w,
                 const std::filesystem::path& pdf);

// A state holding one stroke of that id, by Ana.
client::sidecar::SidecarState with_stroke(std::string id);
// The state's sidecar bytes written to p.
void write_sidecar(const std::filesystem::path& p, const client::sidecar::SidecarState& s);

}  // namespace document_actions_marks
