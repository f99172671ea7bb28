#pragma once
// The application objects of the whole-room tests (app_rooms_test.cpp, app_rooms_lesson_test.cpp):
// each a program of its own on its own settings, joined to the room server on loopback, and what
// the tests read from what the server took in. The participants' steps and reads are in
// app_rooms_support.cpp (with the window's in app_rooms_window_support.cpp and the account's,
// history's and lesson's in app_rooms_teacher_support.cpp); the test files see none of the
// application's states.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/model/app_mode.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/room_messages/room_messages.hpp"
#include "client/src/frame/commands.hpp"

namespace client::app {
class PdfViewerApp;
}
namespace client::ui::chrome {
struct ParticipantToast;
}
namespace client::rooms::roster {
struct GuestJoin;
}
namespace client::theme {
struct Rect;
}
namespace platform::shell {
class Harness;
}
namespace tests::support {
class RoomServer;
}

namespace tests::app_rooms {

struct TempDir {
  std::filesystem::path path;
  TempDir();
  ~TempDir();
};

platform::shell::Harness& harness();

struct Participant {
  std::shared_ptr<TempDir> settings;
  std::unique_ptr<platform::shell::App> holder;
  client::app::PdfViewerApp* app = nullptr;

  // A new program on its own settings, or on those another left behind.
  Participant(const std::string& name, const support::RoomServer& server, std::shared_ptr<TempDir> kept = nullptr);
  void frame();
  void comment(const std::string& id, const std::string& text, bool is_private);
  // What this participant's page shows: comment id → private.
  std::map<std::string, bool> shown();
  bool holds(const std::string& id);
  // The board's toasts, oldest first.
  const std::vector<std::string>& toasts() const;
  // A command for the frame's commands step, as a shortcut or a menu queues it.
  void defer(client::app::commands::Command command);
  // The toast telling who joined or left the room, if one shows.
  const client::ui::chrome::ParticipantToast* participant_toast() const;
  std::uint64_t connects() const;
  // The messages the network thread has handed over that no frame has taken yet, in arrival order.
  std::vector<shared::room_messages::MessagePayload> waiting() const;

  // The steps the user takes, as the application's own calls for them.
  base::Result<void> open(const std::filesystem::path& pdf);
  // Hosts the open score as a room under this code and name.
  void share(const std::string& code, const std::string& name);
  void join(const std::string& code);
  void leave();
  // The room's close button, and the answer to its question about a recap.
  void close_room();
  void answer_recap_prompt(bool send_recap);
  bool edit_comment(const std::string& id, const std::string& text, bool is_private);
  // A shared comment with a new id, which tells when it was made (now).
  void comment_now(const std::string& text);

  // What the window shows: the dashboard, a score from disk or a room.
  const client::app::AppMode& mode() const;
  // The text of the comment of that id the room's document (or the score's marks) holds, if any.
  std::optional<std::string> comment_text(const std::string& id);
  // The open score's bytes, once there are any.
  std::optional<std::vector<std::uint8_t>> score_bytes() const;
  // A room joined before its host's first state: in it with no score yet, and how many times the
  // score was asked for since.
  bool joined_without_score() const;
  int score_asks() const;
  // Pages put before the first page of the open score, as adding them does to its marks and
  // the record for the room; the page the board counts as current, the pages it drew last, and
  // the page the comment of that id sits on.
  void pages_on_top(std::uint64_t n);
  std::size_t current_page() const;
  std::vector<std::size_t> visible_pages() const;
  std::optional<std::uint16_t> comment_page(const std::string& id);

  // The account, the history and the lesson, in app_rooms_teacher_support.cpp.
  // Signed in as the account with this session token (the account service itself is not reached).
  void signed_in_with(const std::string& token);
  bool has_session_token() const;
  // Whether the history lists the room of this code as hosted by this user, under this name.
  bool lists_hosted_room(const std::string& code, const std::string& name) const;
  // How many comments the settings keep for the room of this code, if any.
  std::optional<std::size_t> cached_comments(const std::string& code) const;
  // A lesson under way in a room this user hosts, and the question asked on leaving it.
  bool lesson_started() const;
  bool recap_offered() const;

  // --- a whole lesson (app_rooms_teacher_support.cpp) ---
  // The folder beside the settings where guest lessons are kept.
  std::filesystem::path lessons_folder() const;
  std::optional<std::filesystem::path> document_path() const;
  // The name this participant goes by in the room.
  std::string participant_name() const;
  // A link the desktop hands over, as the open queue takes it.
  bool push_join_link(const std::string& link);
  void join_as_guest(const client::rooms::roster::GuestJoin& guest);
  void end_guest_lesson();
  bool in_guest_lesson() const;
  // The student pass claim window, and its "Not Now" button as last drawn.
  bool claim_shown() const;
  client::theme::Rect claim_later_button() const;
  // A click at the middle of that place, then the frames.
  void click(const client::theme::Rect& r);
  // Whether this participant has seen that participant in the room's presence.
  bool sees(const std::string& participant) const;
  bool follows_presenter() const;
  std::optional<std::string> presenter() const;
  // The teacher adds a student to the room from the share window's student form: the error said
  // at once, if any; then the link made, the form's error and its message.
  std::optional<std::string> create_student_in_room(const std::string& token, const std::string& name,
                                                    const std::string& room_code);
  std::optional<std::string> created_link() const;
  std::optional<std::string> student_error() const;
  std::optional<std::string> share_message() const;
  // The recap dialog: open, its roster loaded, picking a student, the address and the score
  // attached, sending, and the error it shows.
  bool recap_open() const;
  bool roster_loaded() const;
  void recap_pick_student(std::int64_t id);
  void recap_address(const std::string& email, bool attach_pdf);
  void recap_send();
  std::optional<std::string> recap_error() const;
};

// Runs the participants' frames until `done` holds, up to 30 s: bounded by time, not by a number
// of frames, since a loaded machine takes longer for each frame and for the room's answer alike.
template <class Fn>
bool frames_until(std::vector<Participant*> ps, Fn done) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (true) {
    for (Participant* p : ps) p->frame();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

bool contains(const std::vector<std::uint8_t>& bytes, std::string_view text);

// Every document byte the server took in: first states, updates, resyncs, and its own copy.
std::vector<std::vector<std::uint8_t>> everything_sent(const support::RoomServer& server, const std::string& room);

// The first messages the server took in: whether a host's first state came, the session token of
// the last one (when one came), and the joins, in order.
bool took_first_state(const support::RoomServer& server);
std::optional<std::optional<std::string>> first_state_token(const support::RoomServer& server);
std::vector<shared::room_messages::JoinRoom> joins(const support::RoomServer& server);

// A comment record written as a yjs peer takes it (lowercase hexadecimal), in app_rooms_yjs_support.cpp.
std::string peer_comment_hex(const std::string& id, const std::string& author, const std::string& text,
                             std::int64_t timestamp);

std::size_t count_holding(const std::vector<std::vector<std::uint8_t>>& sent, std::string_view text);

std::filesystem::path copy_score(const TempDir& dir, const char* fixture = "etude.pdf");

// The marks kept beside a score, as the ids of its comments and of those of them marked private.
struct KeptMarks {
  std::set<std::string> comments, private_comments;
};
base::Result<KeptMarks> kept_marks(const std::filesystem::path& pdf);

}  // namespace tests::app_rooms
