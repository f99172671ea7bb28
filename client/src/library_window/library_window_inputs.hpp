#pragma once
// What the score library's window reads of the rest of the application when it runs: the
// settings, the account, what the window shows, the open score's pages, the start page's rooms,
// and the few services it works through while it runs (the document session, the desktop's file
// dialogs, the board's texture store). It is gathered afresh for every call by the one file that
// sees the whole application; whatever the library asks other modules to do goes out as a
// command instead.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/src/document_actions/library_glue.hpp"
#include "client/src/document_actions/session.hpp"
#include "client/src/history/history_item.hpp"
#include "client/src/start_page/logic.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"

namespace client::library {
enum class LibraryCategory : std::uint8_t;
}
namespace client::auth {
class AuthController;
}
namespace client::canvas {
class PageTextureStore;
}
namespace client::document_actions {
class ScoreMapEngine;
struct ScoreMapState;
}
namespace client::start_page {
struct StartLayout;
}

namespace client::library_window {

// The services the window works through while it runs; the application implements every call.
class LibraryCalls {
 public:
  virtual ~LibraryCalls() = default;
  // The document session, lent for one call (nothing is called without a session).
  virtual void with_session(
      const std::function<void(document_actions::DocumentSession&, document_actions::DocumentWorld&)>& call) const = 0;
  // The file the user picks to open (the application's member of this name: the dialog of every
  // kind the opening takes; the path a script queued, in a run without a window).
  virtual std::optional<std::filesystem::path> pick_open_path() const = 0;
  // Carries out a library action through the application (its member of this name): what a
  // library screen or dialog answered, or an action again once its file dialog has answered
  // beside the frames.
  virtual void apply_library_action(const document_actions::LibraryAction& action) const = 0;
  // The forScore file picker and the export prompt, as the File menu asks for them, and the hub
  // shown on a category, as the import dialogs ask (the application's members of these names).
  virtual void pick_forscore_import() const = 0;
  virtual void request_library_export() const = 0;
  virtual void show_library_hub(library::LibraryCategory category) const = 0;
  // The archive and forScore imports begun on a path, an export saved and a setlist's playback
  // started (the application's members of these names), as the library's actions, the File menu
  // and the routing of a handed-over file ask for them once the document session is handed back.
  virtual void begin_library_import(const std::filesystem::path& path) const = 0;
  virtual void begin_forscore_import(const std::filesystem::path& path) const = 0;
  virtual void save_export(const std::string& file_name, const std::string& filter_name, const std::string& extension,
                           std::span<const std::uint8_t> bytes) const = 0;
  virtual void start_playback(std::optional<shared::library::SetlistPlayback> playback) const = 0;
};

struct LibraryInputs {
  // The folder of the settings file, beside which the libraries live; none before the settings
  // are read (the library stays closed until then).
  std::optional<std::filesystem::path> settings_folder;
  // Wakes the window from the library's worker threads.
  platform::shell::RepaintHandle repaint;
  // A run without a window (the starter scores are not written), and whether its first screen
  // has been shown.
  bool headless = false;
  bool first_screen_up = false;

  // What the window shows: the start page, or a local score and its file.
  bool on_dashboard = false;
  bool local_document = false;
  std::optional<std::filesystem::path> open_document;
  // The open score's pages: how many there are.
  std::size_t page_count = 0;
  // A picture is being turned into a score (a score picked from the library may still open).
  bool converting = false;

  // The account: whether its flow runs at all, whether someone is signed in, the e-mail of the
  // signed-in identity (none without one; it may be empty), and its controller, whose room
  // library the hub lists and whose refusals of a room's info it takes.
  bool account_flow = false;
  bool signed_in = false;
  std::optional<std::string> identity_email;
  auth::AuthController* controller = nullptr;

  // The create-room prompt waits for a score picked from the library.
  bool library_pick_armed = false;
  // The start page's records that its band of recent rooms, drawn inside the hub, reads and
  // fills in; none while there is no start page.
  const start_page::Presence* presence = nullptr;
  start_page::StartLayout* start_layout = nullptr;
  const std::vector<history::HistoryItem>* history_items = nullptr;
  // The player's instruments, from the settings.
  const shared::instrument_profile::InstrumentProfile* instruments = nullptr;
  // The engine that tells which scores can be split by instrument.
  std::shared_ptr<const document_actions::ScoreMapEngine> score_map_engine;
  // The score map's state, which runs the probe of the library's scores.
  document_actions::ScoreMapState* score_map = nullptr;
  // The board's store, which holds the first pages of the scores as textures.
  canvas::PageTextureStore* textures = nullptr;

  // The desktop's file dialogs (none in a run without a window, which takes the path a script
  // queued instead).
  document_actions::Dialogs* dialogs = nullptr;
  std::optional<std::filesystem::path>* preset_save_path = nullptr;
  // The services above, kept by an action that waits for its file dialog.
  std::shared_ptr<const LibraryCalls> calls;
  const LibraryCalls* operator->() const { return calls.get(); }
};

}  // namespace client::library_window
