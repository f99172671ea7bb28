#pragma once
// The one application object: the whole state of the window, built once at start and driven by
// the window shell every frame. Its parts are grouped into state records owned by the modules
// that use them; later features add their own groups.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/src/channel.hpp"
#include "client/src/app/ime.hpp"
#include "client/src/app/tool_styles.hpp"
#include "client/src/model/comment_data.hpp"
#include "shared/src/page_view/page_view_mode.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/crdt/undo.hpp"
#include "platform/src/shell/app.hpp"

namespace client::history {
class HistoryManager;
struct HistoryConfig;
}  // namespace client::history

namespace client::app {

namespace mode {
// No document open.
struct Dashboard {
  bool operator==(const Dashboard&) const = default;
};
// A PDF file on disk is open.
struct LocalDocument {
  std::filesystem::path path;
  bool operator==(const LocalDocument&) const = default;
};
// A live room.
struct Room {
  std::string code;
  std::optional<std::string> name;  // once known
  bool hosted = false;              // this user hosts the room
  bool operator==(const Room&) const = default;
};
}  // namespace mode

using AppMode = std::variant<mode::Dashboard, mode::LocalDocument, mode::Room>;

// A room the application will enter once the account flow has run.
struct RoomIntent {
  std::string join_code;
  bool operator==(const RoomIntent&) const = default;
};

// The open document.
struct DocumentState {
  std::optional<std::vector<std::uint8_t>> pdf_bytes;
  std::optional<std::filesystem::path> path;
  float zoom_factor = 1.0f;
};

// The collaborative document of the annotations and its undo manager (which holds the document
// by reference, so both live behind pointers that never move).
struct AnnotationDocument {
  std::unique_ptr<platform::crdt::Doc> doc;
  std::unique_ptr<platform::crdt::UndoManager> undo;
};

// Rails and toolbars; the five secondary rails are numbered 0 guitar, 1 music, 2 violin,
// 3 piano, 4 favourites.
struct RailState {
  std::array<bool, 5> shown{};
  bool violin_grouped = false;
  bool piano_grouped = false;
  bool notation_toolbar_shown = true;
  std::optional<std::array<float, 2>> notation_toolbar_pos;
  bool tip_bar_shown = true;
  bool tool_settings_shown = true;
  bool bottom_bar_shown = true;
  bool cover_page = false;
  shared::page_view::PageViewMode page_view_mode = shared::page_view::PageViewMode::Single;
  std::uint32_t tip_index = 0;  // the tip shown is this modulo the tips available
};

// Another participant's viewport, as the room last reported it.
struct RemoteViewport {
  std::uint16_t page_index = 0;
  std::optional<std::array<float, 2>> pos;
  platform::shell::Instant updated;
};

// What the frame update keeps between frames.
struct FrameState {
  std::string last_title;  // empty at first, so the first frame always sends the title
  bool fullscreen = false;
  bool bring_to_front = false;
  std::optional<std::string> pending_os_open;
  std::map<std::string, RemoteViewport> remote_viewports;
  std::map<std::string, platform::shell::Instant> participant_last_seen;
  std::map<std::string, std::vector<std::string>> room_statuses;
  base::Sender<std::map<std::string, std::vector<std::string>>> room_status_tx;
  base::Receiver<std::map<std::string, std::vector<std::string>>> room_status_rx;
  platform::shell::Instant invitations_polled;
  platform::shell::Instant recent_rooms_polled;
  platform::shell::Instant room_status_polled;
};

class PdfViewerApp : public platform::shell::App {
 public:
  AppMode mode = mode::Dashboard{};
  // The settings file's owner (behind a pointer, so that this header does not carry the whole
  // settings record into every file that includes it).
  std::unique_ptr<history::HistoryManager> history;
  DocumentState document;
  AnnotationDocument annotations;
  ToolStyles tool_styles;
  RailState rails;
  FrameState frame;
  std::map<std::string, std::vector<model::CommentData>> room_comments_cache;
  std::vector<std::string> magic_pen_tool_ids;
  std::optional<RoomIntent> pending_room_intent;
  bool ime_composing = false;
  bool ime_committed = false;
  bool headless = false;
  bool headless_audio = false;
  std::shared_ptr<test_driver::TestSession> test_session;
  // The handle through which workers ask for a frame; empty in objects built without a window.
  platform::shell::RepaintHandle repaint;

  // The real program: the current user's settings, the documents queued by other starts, then
  // the command-line arguments (without the program's name), else the most recent history item.
  static std::unique_ptr<PdfViewerApp> new_(platform::shell::CreationContext& ctx, const std::vector<std::string>& args);
  // Every part with its initial value, from a settings manager.
  static std::unique_ptr<PdfViewerApp> from_parts(history::HistoryManager history);
  ~PdfViewerApp() override;
  // A scripted test run: the settings are "history.json" in the session's folder.
  static std::unique_ptr<PdfViewerApp> with_session(std::shared_ptr<test_driver::TestSession> session);
  static std::unique_ptr<PdfViewerApp> new_sandboxed();

  std::string current_window_title() const;
  // Shows or hides one secondary rail (showing one hides the others) and saves the settings.
  base::Result<void> set_secondary_toolbar(std::size_t index, bool shown);
  void restore_toolbars_from_config();

  // Opens a document as the current one; the mode becomes a local document when it succeeds.
  base::Result<void> open_file_path(const std::filesystem::path& path);

  // The window shell's application interface.
  void update(platform::shell::Frame& frame) override;
  void save(platform::shell::Storage& storage) override;
  void on_exit() override {}
  platform::shell::Duration auto_save_interval() const override { return std::chrono::seconds(30); }
  std::array<float, 4> clear_color() const override {
    return {9.0f / 255.0f, 9.0f / 255.0f, 9.0f / 255.0f, 180.0f / 255.0f};
  }
  bool persist_gui_memory() const override { return true; }
  void raw_input_hook(ImGuiContext* imgui, platform::shell::RawInput& input) override;

  // Opens what was dropped on the window in this frame.
  void take_dropped_files(platform::shell::Frame& frame);
  // One pass of the board without the rest of the frame, for scripted runs.
  void ui(platform::shell::Frame& frame);

  // Whether keystrokes belong to text entry rather than to shortcuts.
  bool text_entry_active(ImGuiContext* imgui) const;

 private:
  PdfViewerApp();
  void reopen_first_history_item();
  void board_ui(platform::shell::Frame& frame);
  void run_timed_polls(platform::shell::Frame& frame);
  bool route_library_file(const std::string& path);
  void poll_invitations(platform::shell::Frame& frame);
  void poll_recent_rooms(platform::shell::Frame& frame);
  void start_room_status_worker(std::vector<std::string> codes);
  void paint_woodwork(platform::shell::Frame& frame);
  void tick_test_driver(platform::shell::Frame& frame);
};

// Codes of the "RemoteRoom" items of the history, in history order.
std::vector<std::string> room_codes_of(const history::HistoryConfig& config);

// Which invitations are new since the last call (see newly_arrived in the frame update).
template <class Invitation>
std::vector<Invitation> newly_arrived(std::set<std::uint64_t>& seen, const std::vector<Invitation>& pending,
                                      bool first_load) {
  std::set<std::uint64_t> current;
  for (const auto& inv : pending) current.insert(inv.id);
  for (auto it = seen.begin(); it != seen.end();) it = current.count(*it) ? std::next(it) : seen.erase(it);
  if (first_load) {
    seen.insert(current.begin(), current.end());
    return {};
  }
  std::vector<Invitation> out;
  for (const auto& inv : pending) {
    if (seen.insert(inv.id).second) out.push_back(inv);
  }
  return out;
}

// The room-status address: STATUS_SERVER_URL, else derived from the collaboration address.
std::string room_status_url(const std::function<std::optional<std::string>(const char*)>& env, bool test_servers);

}  // namespace client::app
