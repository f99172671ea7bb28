#pragma once
// The score library in the application: the library of the signed-in user (or the local one),
// polled every frame; the library card at the end of the start page (the scores with the search typed
// into it, the categories, setlists and bookmarks, the import and export buttons) whose choices
// go to the library commands; the forScore import dialog; the library archive's export and
// import windows; and the menu choices handed on by name ("import_forscore", "export_library",
// "import_library", "show_library").
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "client/src/document_actions/setlist_controls.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"

namespace client::library {
class LibraryManager;
enum class LibraryCategory : std::uint8_t;
}
namespace platform::shell {
class Frame;
struct RawInput;
}

namespace client::frame::commands {
enum class Command : std::uint8_t;
struct Commands;
}
namespace client::library_window {
struct LibraryWindowState;
struct LibraryInputs;
}  // namespace client::library_window
namespace client::frame {
extern template struct StateFree<library_window::LibraryWindowState>;
}  // namespace client::frame

namespace client::library_window {

namespace commands = frame::commands;
using frame::OwnedState;

// Every call of the window works on its own state `w`, reads the rest of the application in `in`,
// and queues what it asks other modules to do in `out`; it sees nothing else of the application.
// The window's state, made and freed in this module's files (library_window_state.hpp).
OwnedState<LibraryWindowState> make_state();

// The library of the settings' folder, opened at the first call (the application's building).
library::LibraryManager* manager(LibraryWindowState& w, const LibraryInputs& in);
// Lets the starter scores be seeded (the application built for a window, not a test run) and
// seeds them into a library that never had them.
void enable_seeding(LibraryWindowState& w, const LibraryInputs& in);
// A PDF opened: the record of its file (or of its sidecar) marked opened, else the PDF added.
void note_opened(LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out, const std::filesystem::path& pdf);

// Brings the library into view on the start page (the entries that open the library).
void show(LibraryWindowState& w);

// The library of another user: the signed-in account's e-mail, or none for the local library.
// What was tied to the last user (the dialogs, the playback, the screens' choices) is dropped.
// The frame step calls it when the signed-in account changes.
void switch_user(LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out,
                 const std::optional<std::string>& account);

// The account step's switch at a sign-in (the account's e-mail) or a sign-out (none): the library
// of that user, and the account the library follows from now on.
void follow_user(LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out,
                 const std::optional<std::string>& account);

// Notes whether the window has the focus once this frame's events are taken (from the input
// before the frame); the tracked folders are looked at again when it comes back.
void follow_focus(LibraryWindowState& w, const platform::shell::RawInput& input);

// The marks of a score were written beside it (the sidecar at `sidecar`): the library marks the
// score annotated and looks again at the folder it is watched in.
void note_annotations_saved(LibraryWindowState& w, const LibraryInputs& in, const std::filesystem::path& sidecar);

// The setlist's controls while a local score is shown and a setlist plays (none otherwise), and
// the presses of this frame carried out: the stop moved to opens at its start page.
std::optional<document_actions::SetlistControls> setlist_controls(LibraryWindowState& w, const LibraryInputs& in);
void press_setlist(LibraryWindowState& w, commands::Commands& out, const document_actions::SetlistPresses& presses);

// A file the desktop asked to open, routed into the library when the library takes it (the
// forScore dialog opens on a forScore source); true when it did.
bool route_opened_file(LibraryWindowState& w, const LibraryInputs& in, const std::string& path);

// Whether the library that is open holds any score (the start page offers them to a new room).
bool has_scores(LibraryWindowState& w, const LibraryInputs& in);

// The library is one card of the start page, drawn where the page places it (in its column and
// its scroll area); what it asks for is carried out by the library's step after the page.
void draw_hub(LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out, platform::shell::Frame& f);

// The library's commands: importing a forScore collection, exporting and importing the library,
// and bringing it into view.
void carry_out_command(LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out, commands::Command c);

// Frame step before the frame's prologue: the account followed, the library polled and its answers
// shown, the rescan on focus, the setlist's start page.
void step(LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out, platform::shell::Frame& f);
// Frame step after the start page: the room offered to a score copied to a room once it has opened,
// what the library card drawn there asked for, and the library's dialogs, over the board's windows.
void dialogs_step(LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out, platform::shell::Frame& f);

// The forScore file picker (the queued path in a run without a window), and the dialog opened on
// the file chosen; the export prompt over the library's present scores and setlists, or the
// toast of an empty library.
void pick_forscore_import(LibraryWindowState& w, const LibraryInputs& in);
void request_library_export(LibraryWindowState& w, const LibraryInputs& in);
// The archive import begun on a path (its dialog shows the archive once it has been read), and the
// forScore import begun on a path (its dialog opened on the source).
void begin_library_import(LibraryWindowState& w, const LibraryInputs& in, const std::filesystem::path& path);
void begin_forscore_import(LibraryWindowState& w, const LibraryInputs& in, const std::filesystem::path& path);
// Asks where to save an export's bytes and writes them; the toast tells how it went.
void save_export(LibraryWindowState& w, const LibraryInputs& in, const std::string& file_name,
                 const std::string& filter_name, const std::string& extension, std::span<const std::uint8_t> bytes);
// A setlist's playback started (none: the toast that nothing plays); its first stop opens.
void start_playback(LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out,
                    std::optional<shared::library::SetlistPlayback> playback);
// The hub on a category; in a room the toast says where it is (the application puts an open
// score away for it).
void show_library_hub(LibraryWindowState& w, const LibraryInputs& in, commands::Commands& out,
                      library::LibraryCategory category);

// What the window's frame step is bound to when it is installed: the read view of the others
// (gathered each time the step runs), the application's command queue, and the call that carries
// out at once what the window queued there from a position on, in the frame that asked.
class Host {
 public:
  virtual ~Host() = default;
  // The read view of the others, gathered each time the step runs.
  virtual LibraryInputs inputs() const = 0;
  // Carries out at once what the window queued from a position on, in the frame that asked.
  virtual void carry_out_asked(std::size_t from) const = 0;
};

struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
  commands::Commands* queue = nullptr;
};

// Fills the "score library" slot with the window's frame step, and carries out the library's
// commands (ImportForscore, ExportLibrary, ImportLibrary, ShowLibrary).
void install(LibraryWindowState& w, const Deps& deps, frame::Registry& slots);

}  // namespace client::library_window
