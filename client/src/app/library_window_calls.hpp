#pragma once
// The score library's calls as the rest of the application makes them: each gathers what the
// library reads of the application, calls the library's window over its own state, and carries
// out at once what the library asked the other modules to do.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/setlist_controls.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/commands.hpp"

namespace client::library {
class LibraryManager;
enum class LibraryCategory : std::uint8_t;
}
namespace platform::shell {
struct RawInput;
}

namespace client::library_window {
struct Deps;
struct LibraryInputs;
}
namespace client::app {}

namespace client::app::library_calls {

// What the library reads of the application now.
library_window::LibraryInputs inputs(PdfViewerApp& app);

// The library of the settings' folder, opened when the application is built.
library::LibraryManager* manager(PdfViewerApp& app);
// Whether the window has the focus once this input's events are taken.
void follow_focus(PdfViewerApp& app, const platform::shell::RawInput& input);
// A PDF was opened (its load has started): its record is marked opened, or the file added.
void note_opened(PdfViewerApp& app, const std::filesystem::path& pdf);
// The library of the account signed in (its e-mail), or the local one after a sign-out.
void switch_user(PdfViewerApp& app, const std::optional<std::string>& account);
// Raises the runtime's refresh flag: the tracked folders are looked at again on the start page.
void refresh(PdfViewerApp& app);
// Lets the starter scores be seeded into a library that never had them, and seeds them.
void enable_seeding(PdfViewerApp& app);
// The marks of a score were written beside it, in the sidecar at `sidecar`.
void note_annotations_saved(PdfViewerApp& app, const std::filesystem::path& sidecar);
// The playing setlist's controls, and this frame's presses of them.
std::optional<document_actions::SetlistControls> setlist_controls(PdfViewerApp& app);
void press_setlist(PdfViewerApp& app, const document_actions::SetlistPresses& presses);
// A file the desktop handed over or dropped, to a library importer when one takes it.
bool route_library_file(PdfViewerApp& app, const std::filesystem::path& path);
// The forScore file picker, the library export's prompt and the hub on a category.
void pick_forscore_import(PdfViewerApp& app);
void request_library_export(PdfViewerApp& app);
void show_library_hub(PdfViewerApp& app, library::LibraryCategory category);
// The archive and forScore imports begun on a path, an export saved, a playback started.
void begin_library_import(PdfViewerApp& app, const std::filesystem::path& path);
void begin_forscore_import(PdfViewerApp& app, const std::filesystem::path& path);
void save_export(PdfViewerApp& app, const std::string& file_name, const std::string& filter_name,
                 const std::string& extension, std::span<const std::uint8_t> bytes);
void start_playback(PdfViewerApp& app, std::optional<shared::library::SetlistPlayback> playback);
// What a library screen asked for.
void carry_out(PdfViewerApp& app, const document_actions::LibraryAction& action);
// What the library window's frame step is bound to at install (app/steps.cpp).
library_window::Deps deps(PdfViewerApp& app);

}  // namespace client::app::library_calls
