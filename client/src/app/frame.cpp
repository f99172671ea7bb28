// The frame update: keeps the window in step with the object, takes in documents from outside,
// runs the timed polls, and hands the drawing to the board.
#include <cstdio>

#include <imgui.h>

#include "base/src/utf8.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/platform_services.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/theme/style.hpp"

namespace client::app {

namespace sh = platform::shell;
using namespace std::chrono_literals;

namespace {

// Placeholders for the service's deployment values.
constexpr const char* kDefaultCollabUrl = "wss://collab.tessaline.app/ws/";
constexpr const char* kServiceHosts[] = {"tessaline.app", "tessaline.org"};
constexpr const char* kDefaultStatusUrl = "https://tessaline.app/api/rooms/status";

void erase_all(std::string& s, std::string_view what) {
  for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what)) s.erase(pos, what.size());
}

bool signed_in() {
  // Accounts come with the account client; until then nobody is signed in.
  return false;
}

}  // namespace

std::string room_status_url(const std::function<std::optional<std::string>(const char*)>& env, bool test_servers) {
  if (test_servers) return env("STATUS_SERVER_URL").value_or("http://127.0.0.1:9/status");
  if (auto status = env("STATUS_SERVER_URL")) return *status;
  std::string collab = env("CRDT_SERVER_URL").value_or(kDefaultCollabUrl);
  for (const char* host : kServiceHosts)
    if (collab.find(host) != std::string::npos) return kDefaultStatusUrl;
  for (std::string_view cut : {"ws://", "wss://", ":8080/", "/ws/", "/"}) erase_all(collab, cut);
  return "http://" + collab + ":8082/status";
}

void PdfViewerApp::update(sh::Frame& f) {
  ImGuiContext* ctx = f.imgui();
  // 1. Theme.
  if (ctx && theme::active_theme(ctx) != history->config.theme) theme::apply_style(ctx, history->config.theme);
  // 2. Full-screen state: the shell does not report it, so the flag stays as it was.
  // 3. Title.
  if (std::string title = current_window_title(); title != frame.last_title) {
    frame.last_title = title;
    f.set_title(std::move(title));
  }
  // 4. Documents handed over from outside. The title was settled above, before the document
  //    changed: ask for one more frame so that it follows at once, even when nothing else would
  //    wake the window.
  const std::vector<std::string> handed_over = os_open::drain();
  if (!handed_over.empty()) f.request_repaint();
  for (const auto& path : handed_over) {
    if (route_library_file(path)) continue;
    if (std::holds_alternative<mode::Room>(mode)) {
      frame.pending_os_open = path;  // waits for the user's confirmation
    } else {
      (void)open_file_path(path);
      if (std::holds_alternative<mode::LocalDocument>(mode)) annotations.undo->clear();
    }
  }
  // 5. Dropped files.
  take_dropped_files(f);
  // 6.-11. Timed polls and repaint pacing.
  run_timed_polls(f);
  // 12. Bring to front.
  if (frame.bring_to_front) {
    frame.bring_to_front = false;
    activation()->activate();
  }
  // 13. The board.
  board_ui(f);
  // 14. The input-method area: the window shell here neither reports one nor places it, so there
  //     is nothing to move to the caret.
  // 15. The wood decoration of the Spruce theme.
  paint_woodwork(f);
  // 16. The test driver.
  tick_test_driver(f);
}

// Steps that belong to later features, each empty until that feature exists.
bool PdfViewerApp::route_library_file(const std::string&) {
  return false;  // library archives and forScore files: the library import
}
void PdfViewerApp::poll_invitations(sh::Frame&) {}   // the account client's invitation list
void PdfViewerApp::poll_recent_rooms(sh::Frame&) {}  // the account client's recent rooms
void PdfViewerApp::start_room_status_worker(std::vector<std::string>) {}  // the room service client
void PdfViewerApp::paint_woodwork(sh::Frame&) {}     // the Spruce theme's wood surfaces
void PdfViewerApp::tick_test_driver(sh::Frame&) {}   // the cross-device test driver

void PdfViewerApp::run_timed_polls(sh::Frame& f) {
  const sh::Instant now = f.now();
  for (auto it = frame.remote_viewports.begin(); it != frame.remote_viewports.end();)
    it = (now - it->second.updated >= 15s) ? frame.remote_viewports.erase(it) : std::next(it);

  // Invitations every 20 s while signed in (120 s while the live watch is on).
  if (signed_in() && now - frame.invitations_polled >= 20s) {
    frame.invitations_polled = now;
    poll_invitations(f);
  }
  const bool dashboard = std::holds_alternative<mode::Dashboard>(mode);
  if (dashboard && signed_in() && now - frame.recent_rooms_polled >= 30s) {
    frame.recent_rooms_polled = now;
    poll_recent_rooms(f);
  }
  if (dashboard && now - frame.room_status_polled >= 5s) {
    frame.room_status_polled = now;
    std::vector<std::string> codes = room_codes_of(history->config);
    if (!codes.empty()) start_room_status_worker(std::move(codes));
  }
  while (auto msg = frame.room_status_rx.try_recv()) {
    frame.room_statuses = std::move(*msg);
    f.request_repaint();
  }
  if (signed_in() || dashboard || !frame.participant_last_seen.empty() || !frame.remote_viewports.empty())
    f.request_repaint_after(1000ms);
}

void PdfViewerApp::take_dropped_files(sh::Frame& f) {
  for (const auto& dropped : f.dropped_files()) {
    if (!dropped.path) continue;
    if (!os_open::is_regular_file(dropped.path->string())) continue;
    (void)open_file_path(*dropped.path);
    f.request_repaint();  // the title was settled before the drop was taken
    if (std::holds_alternative<mode::LocalDocument>(mode)) {
      annotations.undo->clear();
      break;
    }  // the rest of this frame's drop is ignored
  }
}

void PdfViewerApp::board_ui(sh::Frame&) {
  // The board draws here: crop and rotation, join links, pedal, library, the frame prologue,
  // ticks, shortcuts, page textures, the modal router, the chrome and the central canvas, each
  // added by the feature that owns it.
}

void PdfViewerApp::ui(sh::Frame& f) { board_ui(f); }

void PdfViewerApp::save(sh::Storage&) {
  // The annotations' autosave comes with the sidecar.
  if (const auto* local = std::get_if<mode::LocalDocument>(&mode)) {
    history->track_item_with_name(base::utf8_lossy(local->path.string()), history::ItemType::LocalPdf,
                                 document.zoom_factor, std::nullopt, std::nullopt);
  } else if (const auto* room = std::get_if<mode::Room>(&mode)) {
    history->track_item_with_name(room->code, history::ItemType::RemoteRoom, document.zoom_factor, std::nullopt,
                                 room->name);
  }
}

void PdfViewerApp::raw_input_hook(ImGuiContext* imgui, sh::RawInput& input) {
  bool wants_keyboard = false;
  if (imgui) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui);
    wants_keyboard = ImGui::GetIO().WantTextInput;
    ImGui::SetCurrentContext(previous);
  }
  const ime::FilterState s = ime::filter_events(input.events, ime_composing, ime_committed, wants_keyboard);
  ime_composing = s.composing;
  ime_committed = s.committed;
}

bool PdfViewerApp::text_entry_active(ImGuiContext* imgui) const {
  if (imgui) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui);
    const bool wants = ImGui::GetIO().WantTextInput;
    ImGui::SetCurrentContext(previous);
    if (wants) return true;
  }
  // The page's text and comment editors add their own conditions here.
  return ime_composing;
}

}  // namespace client::app
