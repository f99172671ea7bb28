// The score library's operations as members of the application object, over the library
// window's calls (app/steps.cpp), which gather what the library reads and carry out at once what
// it asked of the others.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/document_actions/library_glue.hpp"

namespace client::app {

// The request is carried out before this returns, so code after the call already works with the
// changed state.
void PdfViewerApp::apply_library_action(const document_actions::LibraryAction& action) {
  library_calls::carry_out(*this, action);
}

// The answer tells whether a library importer took the file; on false nothing here has dealt with
// it, so the caller still has to.
bool PdfViewerApp::route_library_file(const std::filesystem::path& path) {
  return library_calls::route_library_file(*this, path);
}

void PdfViewerApp::pick_forscore_import() { library_calls::pick_forscore_import(*this); }

void PdfViewerApp::request_library_export() { library_calls::request_library_export(*this); }

void PdfViewerApp::library_note_opened(const std::filesystem::path& path) { library_calls::note_opened(*this, path); }

void PdfViewerApp::begin_library_import(const std::filesystem::path& path) {
  library_calls::begin_library_import(*this, path);
}

void PdfViewerApp::begin_forscore_import(const std::filesystem::path& path) {
  library_calls::begin_forscore_import(*this, path);
}

// The bytes are a view, not a copy: the caller's buffer has to stay alive and unchanged until this
// returns.
void PdfViewerApp::save_export(const std::string& file_name, const std::string& filter_name,
                               const std::string& extension, std::span<const std::uint8_t> bytes) {
  library_calls::save_export(*this, file_name, filter_name, extension, bytes);
}

void PdfViewerApp::start_playback(std::optional<shared::library::SetlistPlayback> playback) {
  library_calls::start_playback(*this, std::move(playback));
}

// The library is asked for the hub first, while the mode is still what it was. Then a local
// document, if one is shown, is closed so that the start page can appear; in the other modes
// nothing is closed here.
void PdfViewerApp::show_library_hub(::client::library::LibraryCategory category) {
  library_calls::show_library_hub(*this, category);
  if (std::holds_alternative<mode::LocalDocument>(mode)) close_to_dashboard();
}

}  // namespace client::app
