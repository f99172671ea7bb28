#pragma once
// What the save and export tests share (document_actions_save_test.cpp,
// document_actions_export_test.cpp), compiled once in document_actions_save_support.cpp.
#include <filesystem>

#include "client/src/document_actions/command_state.hpp"
#include "client/src/document_actions/session.hpp"

namespace document_actions_save_test {

// A local document opened from `pdf`, with three audio notes and a tape in the document.
void open_marked(client::document_actions::DocumentSession& s, client::document_actions::DocumentWorld& w,
                 const std::filesystem::path& pdf);

}  // namespace document_actions_save_test
