#pragma once
// The application object in the headless window as the rooms' start-page tests drive it
// (app_rooms_start_test.cpp, app_rooms_teaching_test.cpp), and a blank score on disk. The window's
// steps, and what the tests read of the application's states, are in app_rooms_start_support.cpp;
// the tests see neither the application object nor the states it holds.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/model/app_mode.hpp"
#include "client/src/history/history_item.hpp"
#include "client/src/modal_router/update_about.hpp"
#include "client/src/theme/shapes.hpp"
#include "platform/src/shell/harness.hpp"

namespace client::app {
class PdfViewerApp;
}
namespace client::start_page {
struct StartPageState;
}
namespace client::rooms_frame {
struct RoomsState;
}
namespace client::app {
using ::client::rooms_frame::RoomsState;
using ::client::start_page::StartPageState;
}  // namespace client::app
namespace client::api {
struct Identity;
}

namespace client::app::rooms_start_support {

// A one-page blank score, "Minuet in G.pdf", in a folder of its own that goes with it.
struct BlankScore {
  std::filesystem::path dir, pdf;
  explicit BlankScore(const std::string& name);
  ~BlankScore();
};

// The account's state set to signed in as `id`; whether the rooms' students and share window are
// made, and the room of the open recap dialog. Defined in app_account_support.cpp, which parses
// the account's and the rooms' states.
void sign_in_as(PdfViewerApp& app, const api::Identity& id);
bool students_made(const PdfViewerApp& app);
std::optional<std::string> recap_room_code(const PdfViewerApp& app);
bool share_window_made(const PdfViewerApp& app);

// Who the user is to a room, three ways, the settings' user name being kRoomUser in each: neither
// signed in nor a guest; a guest in a lesson of the room, known there by the student name "Kim";
// signed in under the roster name "ada.roster" (last: the account stays). `room_name` is the name
// the room knows the user by.
inline constexpr const char* kRoomUser = "Ada at the stand";
struct RoomIdentity {
  const char* who;
  bool guest, signed_in;
  const char* room_name;
};
inline constexpr RoomIdentity kRoomIdentities[] = {{"neither signed in nor a guest", false, false, kRoomUser},
                                                   {"a guest in a lesson", true, false, "Kim"},
                                                   {"signed in under another roster name", false, true, "ada.roster"}};
// The identity taken on for the room `code`; `settle` runs the frames in which a sign-in writes
// its roster name into the settings, which then get kRoomUser back.
void take_identity(PdfViewerApp& app, const RoomIdentity& id, const std::string& code,
                   const std::function<void()>& settle);

history::HistoryItem room_item(std::string code, std::optional<std::string> name, std::optional<float> zoom = {});

// A sandboxed application object whose room address is one where nothing listens.
struct Window {
  platform::shell::Harness h;
  std::unique_ptr<platform::shell::App> holder;
  PdfViewerApp* app;
  // A window of the harness's size, or of `display_size` (the lesson recap dialog is taller than
  // the default one).
  Window();
  explicit Window(platform::shell::Vec2 display_size);
  void frames(int n = 2);
  void click(const theme::Rect& r);
  // The update check's state as the update window keeps it, and whether that window shows.
  void set_update_status(const modal_router::UpdateStatus& status);
  bool update_window_shown() const;
  // The comments panel opened or closed as its key does, and whether it is open.
  void show_comments_panel(bool open);
  bool comments_panel_shown() const;

  // The document and the room, as the application's own calls take them.
  bool open(const std::filesystem::path& pdf);
  void start_join(const std::string& code);
  // The room the window is in, if any.
  const mode::Room* room() const;
  // The code of the room the window is in (std::bad_variant_access when it is in none).
  std::string room_code() const;
  // The room's status line, when it shows one.
  std::optional<std::string> room_status_text() const;
  // The history's items, their codes and paths, and how many the settings file kept.
  std::vector<history::HistoryItem>& history_items();
  std::vector<std::string> history_ids() const;
  std::size_t saved_history_size() const;
  // The open document's zoom.
  float& zoom_factor();
  // A join link handed over by the desktop, as the open queue takes it (false without a queue).
  bool push_join_link(const std::string& link);
  void set_username(const std::string& name);
  std::vector<std::string> blocked_users() const;
  const std::vector<std::string>& toasts() const;
  void sign_in(const api::Identity& id);

  // The board's pages: whether any is drawn yet, how many, the one shown and a scroll to one.
  bool pages_drawn() const;
  std::size_t page_count() const;
  std::size_t current_page() const;
  void scroll_to(std::size_t page);

  // The start page's state, its "create a room" prompt and its library pick.
  StartPageState& start();
  void create_room();
  bool library_pick_enabled() const;
  theme::Rect library_pick() const;
  void set_library(std::function<bool()> has_scores, std::function<void()> show_scores);
  void show_library_window();
  bool create_prompt_open() const;
  int host_pick() const;
  void host_if_armed(const std::filesystem::path& pdf);

  // The rooms' state (client/src/app/rooms_calls.hpp).
  RoomsState& rooms();
  // Whether the open document holds the comment.
  bool comment_in_document(const std::string& id) const;
};

}  // namespace client::app::rooms_start_support
