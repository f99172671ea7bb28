#pragma once
// The start page: drawn over the whole window while no score and no room is open, over its state,
// what it reads of the others and the calls its choices make (gathered in start_step_calls.cpp).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/start_page/start_page_frame.hpp"
#include "client/src/rooms/activity_page.hpp"
#include "client/src/start_page/dialogs.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/frame/registry.hpp"

namespace client::model {
struct CommentData;
}
namespace client::history {
class HistoryManager;
}
namespace client::api {
struct Identity;
}
namespace client::library {
struct LibraryRuntime;
}

namespace client::start_page {

// The library's side of the create-room prompt, as the library window gives it: whether it holds a
// score that can be hosted, and all its scores shown for the pick (the score it then opens goes to
// `host_if_armed`).
class LibraryPick {
 public:
  virtual ~LibraryPick() = default;
  virtual bool has_scores() const = 0;
  virtual void show_scores() const = 0;
};

// The library's card, drawn where the page places it, as the library window gives it.
class LibraryCard {
 public:
  virtual ~LibraryCard() = default;
  virtual void draw(platform::shell::Frame& f) const = 0;
};

struct StartPageState {
  std::string join_text;
  start_page::Presence presence;
  std::vector<api::PendingInvitation> invitations;
  std::vector<start_page::RecentPerson> people;
  // Where the last frame drew its controls.
  start_page::StartLayout layout;
  // What the last frame's page chose (for tests and for the calls not built yet).
  std::optional<start_page::DashboardAction> last_action;

  // The room list's deletion waiting for its confirmation, and the room last archived (the undo
  // strip): (room code, label).
  std::optional<std::pair<std::string, std::string>> pending_delete;
  std::optional<std::pair<std::string, std::string>> last_archived;
  // When the room last archived was archived: its undo strip shows for 10 seconds.
  std::optional<platform::shell::Instant> last_archived_at;
  start_page::DeleteLayout delete_layout;
  // The library's runtime, set by `install` from what the page is handed: it holds whether the
  // create-room prompt is open, the host pick armed (1 the library's pick, which waits for the
  // library window; 2 while the file dialog is open) and the score to host once it is open.
  library::LibraryRuntime* runtime = nullptr;
  start_page::PromptLayout prompt_layout;
  // The library's side of the prompt and its card, set by the library window when it first runs.
  // Unset, the prompt offers only browsing for a file, and the page draws no library card.
  std::shared_ptr<const LibraryPick> library;
  std::shared_ptr<const LibraryCard> library_card;
  // The activity page, drawn in place of the start page while it is open.
  ::client::rooms::activity_page::ActivityPageState activity;
  std::optional<ui::activity::ActivityAction> last_activity_action;
  // A request that asks the board to bring a comment into view: its page and point.
  std::optional<std::pair<std::uint16_t, std::array<float, 2>>> reveal_comment;
};

// What the start page reads of the others when it runs, gathered afresh for each call.
struct StartInputs {
  // What the window shows: the start page (no score and no room open), or a score of this device.
  bool on_dashboard = false;
  bool local_document = false;
  // A run without a window, which asks for no file dialog.
  bool headless = false;
  // The settings: the recent scores and rooms, the people met, the theme (none before they are read).
  history::HistoryManager* history = nullptr;
  // Who is signed in and the account's invitations (none signed out), and whether the account
  // service is out of reach (a scripted run without one offers no rooms).
  const api::Identity* identity = nullptr;
  const std::vector<api::PendingInvitation>* account_invitations = nullptr;
  bool offline = false;
  // The rooms' comments as the rooms keep them while in a room, for the activity page.
  const std::map<std::string, std::vector<model::CommentData>>* room_comments = nullptr;
  // Puts in the board's zoom that entering a recent room or the activity page brings back from
  // the room's history entry (held to the zoom's limits, as every zoom is).
  std::function<void(float)> restore_zoom;
  // The frame clock's time now, which stamps the undo strip of a room archived.
  platform::shell::Instant now{};
};

// What the start page's choices ask of the others at once; the rest goes out as a command. The
// application implements every call (start_step_calls.cpp).
class StartCalls {
 public:
  virtual ~StartCalls() = default;
  // The open score's file (none without one), read when asked: opening a score changes it.
  virtual std::optional<std::filesystem::path> document_path() const = 0;
  // Opens a score; the reason it did not open, or none.
  virtual std::optional<std::string> open_score(const std::filesystem::path& path) = 0;
  // The File menu's road: the desktop's dialog, or the queued path of a scripted run.
  virtual void open_with_dialog() = 0;
  // The desktop's dialog for the score to host, beside the frames: the score chosen is opened and
  // hosted (`host_picked_score`) once the user has chosen it.
  virtual void pick_score_to_host() = 0;
  virtual void open_sign_in() = 0;
  virtual void request_sign_out() = 0;
  virtual void open_settings() = 0;
  // The account's copy of a recent room archived or brought back (signed out, nothing).
  virtual void archive_recent_room(const std::string& code, bool archived) = 0;
  virtual void answer_invitation(std::int64_t id, bool accept) = 0;
  // A room the user hosts deleted on the service.
  virtual void delete_room_for_everyone(const std::string& code) = 0;
  // The open score hosted as a room open to anyone with its code.
  virtual void host_open_score() = 0;
  // The room-share window opened over the open score, its form set for it.
  virtual void share_open_score() = 0;
  // The blank-page dialog, drawn while it is open (a new blank score asked for on the page), its
  // answer carried out.
  virtual void render_blank_modal() = 0;
  // A picture the page draws, uploaded to the program's texture store (RGBA rows, not
  // premultiplied); none without a store.
  virtual std::optional<std::uint64_t> upload_picture(const std::string& name, std::uint32_t width,
                                                      std::uint32_t height, std::vector<std::uint8_t> rgba,
                                                      bool linear) = 0;
};

namespace start {

// The label of a room: the name of its first history item when not blank, else the code.
std::string room_label(const std::vector<history::HistoryItem>& items, const std::string& code);
// Frame step: the start page, drawn over the whole window while no score and no room is open.
void start_page(StartPageState& s, const StartInputs& in, StartCalls& calls, frame::commands::Commands& out,
                platform::shell::Frame& f);
// Carries out one of the page's answers.
void apply_dashboard_action(StartPageState& s, const StartInputs& in, StartCalls& calls, frame::commands::Commands& out,
                        const start_page::DashboardAction& a);
// The deletion confirmed: the room leaves this device's history (the server's deletion needs the
// account service); the undo strip goes when it named this room.
void confirm_room_delete(StartPageState& s, const StartInputs& in, StartCalls& calls);
// A score was asked to open for the create-room prompt: it is kept to host once it is the open
// document, or the PDF made of it when it is a picture.
void host_if_armed(StartPageState& s, const std::filesystem::path& path);
// The score picked in the file dialog of the create-room prompt: opened, and hosted once open.
void host_picked_score(StartPageState& s, StartCalls& calls, frame::commands::Commands& out,
                       const std::filesystem::path& path);
// The library's two host requests, each carried out once its score is the open document of a
// local score and kept until then: the score copied to a room opens the room's share window, the
// score picked to host is hosted at once as a room open to anyone with its code.
void host_pending_score(StartPageState& s, const StartInputs& in, StartCalls& calls);
// Whether the create-room prompt waits for a score picked from the library, and that wait given
// up: whether the prompt waited (it waits no more).
bool library_pick_armed(const StartPageState& s);
bool disarm_library_pick(StartPageState& s);

// What the page's steps read of the others; the application implements every call.
class Host {
 public:
  virtual ~Host() = default;
  // What the steps read of the others, gathered afresh for each step.
  virtual StartInputs inputs() const = 0;
  // Carries out at once the commands a step queued (from the queue's length before it).
  virtual void carry_out_asked(std::size_t from) const = 0;
};

// What the page's steps are handed: the host, what its choices ask of the others at once, and
// the command queue.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
  std::shared_ptr<StartCalls> calls;
  frame::commands::Commands* queue = nullptr;
  // The library's runtime, where the create-room prompt and the host pick are kept.
  library::LibraryRuntime* runtime = nullptr;
};
// Fills the "start page" slot (the page while no score and no room is open) and the "score to
// host" slot (the pending score hosted once it is open), and carries out at once the answers other
// features ask of it (ApplyStartAction) and DisarmLibraryPick.
void install(StartPageState& s, const Deps& d, frame::Registry& slots);
}  // namespace start

}  // namespace client::start_page

// The application's own names for the start page's state, inputs, calls and steps.
namespace client::app {
using ::client::start_page::StartCalls;
using ::client::start_page::StartInputs;
using ::client::start_page::StartPageState;
namespace start {
using ::client::start_page::start::apply_dashboard_action;
using ::client::start_page::start::confirm_room_delete;
using ::client::start_page::start::disarm_library_pick;
using ::client::start_page::start::host_if_armed;
using ::client::start_page::start::host_pending_score;
using ::client::start_page::start::host_picked_score;
using ::client::start_page::start::library_pick_armed;
using ::client::start_page::start::room_label;
using ::client::start_page::start::start_page;
}  // namespace start
}  // namespace client::app
