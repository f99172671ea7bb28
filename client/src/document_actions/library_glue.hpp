#pragma once
// The application's side of the score library: the runtime record, the rescan on focus, noting
// an opened file, routing a dropped library file, and carrying out what the library screens ask
// (`LibraryAction`). The library itself is reached through `LibraryPort`, so the screens' actions
// run the same against the real manager and against a test library.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/api/room_records.hpp"
#include "client/src/document_actions/library_action.hpp"
#include "client/src/library/forscore_dialog.hpp"
#include "client/src/library/runtime.hpp"
#include "client/src/library/tspak_dialog.hpp"
#include "client/src/library/ui_state.hpp"
#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/manifest.hpp"
#include "shared/src/library/playback.hpp"

namespace client::ui::chrome {
class Launcher;
}

namespace client::document_actions {

// The open score and the outside world the commands reach (document_actions/session.hpp): the
// library's commands take them by reference only.
struct DocumentSession;
struct DocumentWorld;

namespace fs = std::filesystem;
namespace lib = shared::library;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// What the commands need of the library.
class LibraryPort {
 public:
  virtual ~LibraryPort() = default;
  virtual const lib::UserLibraryManifest& manifest() const = 0;
  // Changing the manifest marks it as having unsaved changes.
  virtual lib::UserLibraryManifest& manifest_mut() = 0;
  virtual std::uint64_t in_flight() const = 0;
  virtual bool switch_user(const std::optional<std::string>& account) = 0;
  virtual void note_opened(const std::string& path) = 0;
  virtual void add_file_async(const std::string& path) = 0;
  virtual void import_zip_async(const std::string& path) = 0;
  virtual void resync_all() = 0;
  virtual void resync(std::string_view root_id) = 0;
  virtual std::string link_folder(const std::string& path) = 0;
  virtual std::optional<lib::FolderTreeNode> folder(std::string_view path) const = 0;
  virtual std::optional<std::string> create_library(std::string_view name) = 0;
  virtual std::string create_setlist(std::string_view name) = 0;
  // Applies the edit to the setlist with that id, stamps its `updated_at` with the current time and
  // marks the manifest changed; false when no setlist has the id.
  virtual bool edit_setlist(std::string_view id, const std::function<void(lib::SetlistRecord&)>& edit) = 0;
  // Removes every setlist with that id; the manifest is changed only when one went.
  virtual void delete_setlist(std::string_view id) = 0;
  virtual bool replace_score(const lib::ScoreRecord& record) = 0;
  virtual base::Result<void> reset_sample_scores() = 0;
  virtual base::Result<void> seed_samples_if_new() = 0;
  // The archive and forScore importers: each inspects its source on the worker.
  virtual void inspect_tspak_async(const std::string& path) = 0;
  virtual void inspect_forscore_async(const std::string& path) = 0;
  virtual void discard_forscore(const std::string& source) = 0;
  // A forScore CSV index of records, and a ".4ss" setlist package.
  virtual base::Result<Bytes> export_csv(const std::vector<lib::ScoreRecord>& records) = 0;
  virtual base::Result<Bytes> export_setlist_4ss(const lib::SetlistRecord& setlist) = 0;
  virtual bool is_forscore_candidate(const fs::path& path) const = 0;
  // The folder the user's forScore imports store their PDFs in by default.
  virtual fs::path imports_dir() const = 0;
};

// The application's record of the library (client/src/library/runtime.hpp).
using ::client::library::ExportPrompt;
using ::client::library::LibraryRuntime;

// The runtime's preset save path of a run without a window, taken; none without a runtime.
std::optional<fs::path> take_preset_save(const DocumentWorld& world);

// The library's key for the profile named by ZORV_PROFILE: the profile name when it is valid
// text, none otherwise.
std::optional<std::string> profile_from_env(const char* value);

void seed_if_new(LibraryRuntime& r, LibraryPort& library, const DocumentWorld& world);
// A changed account switches the library and resets everything tied to the last one, in this
// order: the screens' state and `new_thumbnails` (the thumbnail cache made anew over the new
// user's folder), then the setlist, the dialogs and the rescan owed, and last the starter scores
// seeded into a library that never had them.
bool switch_library_user(LibraryRuntime& r, LibraryPort& library, const std::optional<std::string>& account,
                         const DocumentWorld& world, const std::function<void()>& new_thumbnails);
// Called every frame: rescans the tracked folders when the dashboard appears, when one is owed, or
// when the window regains focus on the dashboard 5 s or more after the last rescan. True when a
// rescan started.
bool rescan_if_due(LibraryRuntime& r, LibraryPort& library, bool on_dashboard, bool focused, Clock::time_point now);

// The record of an opened file is marked opened (or its sidecar's); an unknown PDF is added.
void library_note_opened(LibraryPort& library, const fs::path& path);

// Shows a file in the file manager: the desktop's file manager over D-Bus when it answers, else
// the folder opened with xdg-open. Started without a shell; waits for the D-Bus answer.
void show_in_file_manager(ui::chrome::Launcher& launcher, const fs::path& path);
// The same, asked on a thread of its own: returns at once. The launcher must outlive the asking.
void reveal_in_file_manager(ui::chrome::Launcher& launcher, const fs::path& path);

// What the rest of the application does for library actions.
struct LibraryHooks {
  std::function<void(const fs::path&)> open_file;  // the open road of the document commands
  std::function<std::optional<fs::path>()> pick_open_path;
  std::function<void(const fs::path&)> host_if_armed;
  std::function<void()> request_split;
  std::function<void(const std::string&)> join_room;
  std::function<void(const std::string&)> search_rooms;
  std::function<void(const std::string&, const client::api::RoomInfo&)> save_room_info;
  std::function<void(const std::string&)> show_person;
  std::function<std::vector<fs::path>(const std::string& filter, const std::vector<std::string>& extensions)>
      pick_many;
  std::function<std::optional<fs::path>()> pick_folder;
  // The application's operations of these names, which the actions hand on: the archive and
  // forScore imports begun on a path, an export's bytes saved, a setlist's playback started.
  std::function<void(const fs::path&)> begin_library_import;
  std::function<void(const fs::path&)> begin_forscore_import;
  std::function<void(const std::string& file_name, const std::string& filter_name, const std::string& extension,
                     std::span<const std::uint8_t> bytes)>
      save_export;
  std::function<void(std::optional<lib::SetlistPlayback>)> start_playback;
  ui::chrome::Launcher* launcher = nullptr;
};

namespace action {
struct OpenScore { std::string id; bool operator==(const OpenScore&) const = default; };
struct CancelHostPick { bool operator==(const CancelHostPick&) const = default; };
struct OpenAndSplit { std::string id; bool operator==(const OpenAndSplit&) const = default; };
struct OpenAtPage { std::string id; std::uint64_t page = 0; bool operator==(const OpenAtPage&) const = default; };
struct AddFiles { bool operator==(const AddFiles&) const = default; };
struct OpenFile { bool operator==(const OpenFile&) const = default; };
struct ImportForscore { bool operator==(const ImportForscore&) const = default; };
struct ExportLibrary { bool operator==(const ExportLibrary&) const = default; };
struct ImportLibrary { bool operator==(const ImportLibrary&) const = default; };
struct LinkFolder { bool operator==(const LinkFolder&) const = default; };
struct ResyncAll { bool operator==(const ResyncAll&) const = default; };
struct ResyncRoot { std::string root_id; bool operator==(const ResyncRoot&) const = default; };
struct UnlinkRoot { std::string root_id; bool operator==(const UnlinkRoot&) const = default; };
struct Reveal { fs::path path; bool operator==(const Reveal&) const = default; };
struct PlayFolder { std::string path; bool recursive = false; bool operator==(const PlayFolder&) const = default; };
struct TagFolder { std::string path; std::vector<std::string> tags; bool operator==(const TagFolder&) const = default; };
struct CreateLibrary { std::string name; bool operator==(const CreateLibrary&) const = default; };
struct AddVirtualFolder { std::string path; bool operator==(const AddVirtualFolder&) const = default; };
struct ReplaceScore { lib::ScoreRecord record; bool operator==(const ReplaceScore&) const = default; };
struct ConfirmMetadata { std::string id; bool operator==(const ConfirmMetadata&) const = default; };
struct RemoveScore { std::string id; bool operator==(const RemoveScore&) const = default; };
struct ExportScoreCsv { std::string id; bool operator==(const ExportScoreCsv&) const = default; };
struct CreateSetlist { std::string name; bool operator==(const CreateSetlist&) const = default; };
struct AddToSetlist { std::string setlist_id, score_id; bool operator==(const AddToSetlist&) const = default; };
struct RemoveScoreFromSetlist { std::string setlist_id, score_id; bool operator==(const RemoveScoreFromSetlist&) const = default; };
struct RemoveSetlistItem { std::string setlist_id; std::size_t index = 0; bool operator==(const RemoveSetlistItem&) const = default; };
struct MoveSetlistItem { std::string setlist_id; std::size_t from = 0, to = 0; bool operator==(const MoveSetlistItem&) const = default; };
struct DeleteSetlist { std::string setlist_id; bool operator==(const DeleteSetlist&) const = default; };
struct PlaySetlist { std::string setlist_id; bool operator==(const PlaySetlist&) const = default; };
struct ExportSetlist { std::string setlist_id; bool operator==(const ExportSetlist&) const = default; };
struct CopyToRoom { std::string id; bool operator==(const CopyToRoom&) const = default; };
struct WalkIntoRoom { std::string code; bool operator==(const WalkIntoRoom&) const = default; };
struct SearchRooms { std::string query; bool operator==(const SearchRooms&) const = default; };
struct SaveRoomInfo { std::string code; client::api::RoomInfo info; bool operator==(const SaveRoomInfo&) const = default; };
struct ShowPerson { std::string user; bool operator==(const ShowPerson&) const = default; };
struct AskResetSamples { bool operator==(const AskResetSamples&) const = default; };
struct ResetSamples { bool operator==(const ResetSamples&) const = default; };
}  // namespace action

// LibraryAction, the variant of the actions above, is declared in library_action.hpp.


// Puts one action into a screen's answer. Defined once for every action (library_actions.cpp), so
// that the variant's conversions are worked out there rather than again in every screen.
template <class A>
void set_action(std::optional<LibraryAction>& slot, A action);

void apply_library_action(LibraryRuntime& r, LibraryPort& library, DocumentSession& s, DocumentWorld& world,
                          LibraryHooks& hooks, const LibraryAction& a);

// A dropped or handed-over file that a library importer takes (its import begun through the
// hooks); false for a document.
bool route_library_file(LibraryPort& library, DocumentSession& s, LibraryHooks& hooks, const fs::path& path);
// The forScore file picker (the queued path in a sandboxed run); the file chosen goes to the
// hooks' forScore import.
void pick_forscore_import(LibraryRuntime& r, DocumentSession& s, DocumentWorld& world, LibraryHooks& hooks);
// The File menu's and the screens' choice of a library archive: the queued path in a sandboxed
// run, else the open dialog; none when cancelled.
std::optional<fs::path> pick_library_archive(LibraryRuntime& r, DocumentSession& s, DocumentWorld& world);
void begin_library_import(LibraryRuntime& r, LibraryPort& library, DocumentSession& s, const fs::path& path);
void begin_forscore_import(LibraryRuntime& r, LibraryPort& library, DocumentSession& s, const fs::path& path);
void request_library_export(LibraryRuntime& r, const LibraryPort& library, DocumentSession& s);
// Asks where to save an export (a given name reduced to one path component) and writes it; the
// toast tells how it went. True when written.
bool save_export(DocumentSession& s, DocumentWorld& world, const std::string& file_name,
                 const std::string& filter_name, const std::string& extension, std::span<const std::uint8_t> bytes);
void start_playback(LibraryRuntime& r, DocumentSession& s, LibraryHooks& hooks,
                    std::optional<lib::SetlistPlayback> playback);

}  // namespace client::document_actions
