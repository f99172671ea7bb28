#pragma once
// The start page on the application: drawn over the whole window while no score and no room is
// open, its choices carried out on the application.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/app/start_page_frame.hpp"
#include "client/src/rooms/activity_page.hpp"
#include "client/src/start_page/dialogs.hpp"
#include "client/src/start_page/start_page.hpp"

namespace client::app {

struct StartPageState {
  std::string join_text;
  start_page::Presence presence;
  std::vector<api::PendingInvitation> invitations;
  std::vector<start_page::RecentPerson> people;
  // Where the last frame drew its controls.
  start_page::StartLayout layout;
  // What the last frame's page chose (for tests and for the calls not built yet).
  std::optional<start_page::StartAction> last_action;

  // The room list's deletion waiting for its confirmation, and the room last archived (the undo
  // strip): (room code, label).
  std::optional<std::pair<std::string, std::string>> pending_delete;
  std::optional<std::pair<std::string, std::string>> last_archived;
  start_page::DeleteLayout delete_layout;
  // The create-room prompt, and a score to host once it is open: 0 not armed, 2 while the file
  // dialog is open (1 is the library's pick, which waits for the library window).
  bool create_prompt_open = false;
  start_page::PromptLayout prompt_layout;
  std::uint8_t hosting_armed = 0;
  std::optional<std::filesystem::path> pending_host_path;
  // The library's side of the prompt, set by the library window: whether it holds a score that
  // can be hosted, and showing all its scores for the pick (the score it then opens goes to
  // `host_if_armed`). Unset, the prompt offers only browsing for a file.
  std::function<bool()> library_has_scores;
  std::function<void()> show_library_scores;
  // Draws the library's card where the page places it (set by the library window).
  std::function<void(platform::shell::Frame&)> draw_library;
  // The activity page, drawn in place of the start page while it is open.
  ::client::rooms::activity_page::ActivityPageState activity;
  std::optional<ui::activity::ActivityAction> last_activity_action;
  // A request that asks the board to bring a comment into view: its page and point.
  std::optional<std::pair<std::uint16_t, std::array<float, 2>>> reveal_comment;
};

namespace start {

// The label of a room: the name of its first history item when not blank, else the code.
std::string room_label(const std::vector<history::HistoryItem>& items, const std::string& code);
// Carries out one of the page's answers.
void apply_start_action(PdfViewerApp& app, const start_page::StartAction& a);
// The deletion confirmed: the room leaves this device's history (the server's deletion needs the
// account service); the undo strip goes when it named this room.
void confirm_room_delete(PdfViewerApp& app);
}  // namespace start

}  // namespace client::app
