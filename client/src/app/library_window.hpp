#pragma once
// The score library in the application: the library of the signed-in user (or the local one),
// polled every frame; the library card at the end of the start page (the scores with the search typed
// into it, the categories, setlists and bookmarks, the import and export buttons) whose choices
// go to the library commands; the forScore import dialog; the library archive's export and
// import windows; and the menu choices handed on by name ("import_forscore", "export_library",
// "import_library", "show_library").
#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/document_actions/setlist_controls.hpp"
#include "client/src/frame/frame_step.hpp"

namespace client::library {
class LibraryManager;
}
namespace platform::shell {
struct RawInput;
}

namespace client::app::commands {
enum class Command : std::uint8_t;
}
namespace client::app {

struct LibraryWindowState;

extern template struct StateFree<LibraryWindowState>;

namespace library_window {

// The window's state, made and freed in this module's files (app/library_window_state.hpp).
OwnedState<LibraryWindowState> make_state();

// The library of the settings' folder, opened at the first frame (or at once when asked).
library::LibraryManager* manager(PdfViewerApp& app);

// Brings the library into view on the start page (the entries that open the library).
void show(PdfViewerApp& app);

// The library of another user: the signed-in account's e-mail, or none for the local library.
// What was tied to the last user (the dialogs, the playback, the screens' choices) is dropped.
// The account flow calls it when the sign-in succeeds and after signing out; the frame step
// also follows the account state, so a missed call costs one frame.
void switch_user(PdfViewerApp& app, const std::optional<std::string>& account);

// Notes whether the window has the focus once this frame's events are taken (from the input
// before the frame); the tracked folders are looked at again when it comes back.
void follow_focus(PdfViewerApp& app, const platform::shell::RawInput& input);

// The marks of a score were written beside it (the sidecar at `sidecar`): the library marks the
// score annotated and looks again at the folder it is watched in.
void note_annotations_saved(PdfViewerApp& app, const std::filesystem::path& sidecar);

// The setlist's controls while a local score is shown and a setlist plays (none otherwise), and
// the presses of this frame carried out: the stop moved to opens at its start page.
std::optional<document_actions::SetlistControls> setlist_controls(PdfViewerApp& app);
void press_setlist(PdfViewerApp& app, const document_actions::SetlistPresses& presses);

// The library's commands: importing a forScore collection, exporting and importing the library,
// and bringing it into view.
void carry_out_command(PdfViewerApp& app, commands::Command c);

// Frame step: the account followed, the library polled and its answers shown, the rescan on
// focus, and the windows.
void step(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

}  // namespace library_window
}  // namespace client::app
