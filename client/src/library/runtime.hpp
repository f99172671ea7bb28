#pragma once
// The application's one record of the score library: the library of the user signed in (or of
// the profile), the screens' state, the thumbnails, a running setlist, the import and export
// dialogs, the paths a run without a window takes in place of the dialogs, and the requests the
// frame carries out. The commands that act through it are the library actions (document_actions).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "client/src/library/forscore_dialog.hpp"
#include "client/src/library/tspak_dialog.hpp"
#include "client/src/library/ui_state.hpp"
#include "shared/src/library/playback.hpp"

namespace client::library {

class LibraryManager;
class ThumbnailCache;

struct ExportPrompt {
  std::uint64_t scores = 0;
  std::uint64_t setlists = 0;
  bool include_annotations = true;
  bool operator==(const ExportPrompt&) const = default;
};

struct LibraryRuntime {
  std::optional<std::uint64_t> pending_page;
  // The library of the current user, opened when the application is built (none until then, or
  // when it could not be opened).
  std::unique_ptr<LibraryManager> manager;
  // The library screens' state.
  LibraryUiState ui;
  // The first pages of this user's scores, over the user's thumbnails folder; made for the user
  // whose library is open, again after a change of user.
  std::unique_ptr<ThumbnailCache> thumbnails;
  std::optional<shared::library::SetlistPlayback> playback;
  // The two scores the library asked to host, each waiting until it is the open document of a
  // local score: a score copied to a room, offered the room's share window; the score chosen
  // while a host pick was armed, hosted as a room at once.
  std::optional<std::filesystem::path> room_setup_path;
  std::optional<std::filesystem::path> host_path;
  // The forScore import dialog, from the source's inspection until the dialog closes.
  std::optional<ForscoreImportState> forscore_import;
  // The path a run without a window takes in place of an open dialog, taken (cleared) when used.
  std::optional<std::filesystem::path> queued_import_path;
  // The archive import dialog: the archive and its phase.
  std::optional<TspakImportState> tspak_import;
  // The same in place of a save dialog.
  std::optional<std::filesystem::path> preset_save_path;
  std::optional<std::chrono::steady_clock::time_point> last_rescan;
  std::optional<ExportPrompt> export_prompt;
  // A step forward past the last page of a setlist's score asks for the setlist's next stop; the
  // library's step of the next frame takes the request and clears it.
  bool advance_requested = false;
  // The dashboard's create-room prompt is open.
  bool create_room_prompt = false;
  bool rescan_pending = true;
  bool was_on_dashboard = false;
  bool was_focused = true;
  // The window's repaint handle has been handed to the library's worker (once, by the frame).
  bool repaint_hooked = false;
  bool seeding_enabled = false;
  // A host pick is armed: 0 none, 1 a score picked from the library, 2 one picked in a file dialog.
  std::uint8_t host_pick = 0;

  // Made and ended where the library and the thumbnails are whole types; one per application,
  // never copied or moved.
  LibraryRuntime();
  ~LibraryRuntime();
  LibraryRuntime(const LibraryRuntime&) = delete;
  LibraryRuntime& operator=(const LibraryRuntime&) = delete;
};

}  // namespace client::library
