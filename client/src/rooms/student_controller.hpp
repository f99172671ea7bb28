#pragma once
// The owner of everything about teaching that involves the server: the teacher's roster, adding
// students and their join links, a student's folder of lessons, resolving a join link a student
// opened, the guest lesson of a student without an account, the student pass claim, logging
// guest lessons and sending lesson recaps.
//
// Methods run on the UI thread. Each request runs on a worker thread of its own, which sends its
// result back as one `StudentEvent` and asks for a repaint; `drain`, once per frame, applies the
// events to the state the windows read and edit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "base/src/workers.hpp"
#include "base/src/channel.hpp"
#include "client/src/rooms/roster_api.hpp"
#include "shared/src/lesson_recap/lesson_recap.hpp"

namespace client::rooms {

using roster::GuestJoin;
using roster::JoinResolution;
using roster::RosterStudent;
using roster::SendRecapRequest;
using roster::StudentFolder;

struct NewStudentForm {
  std::string student_name;
  std::string note;
  std::string room_code;
  bool open = false;
  bool operator==(const NewStudentForm&) const = default;
};

struct RosterState {
  std::optional<std::vector<RosterStudent>> students;
  NewStudentForm form;
  std::optional<std::string> status;
  std::optional<StudentFolder> folder;
  std::optional<std::string> qr_for;
  std::string filter;
  std::string room_query;
  bool requested = false;
  bool open = false;
};

struct ClaimModal {
  std::string email;
  std::optional<std::string> error;
  std::optional<std::string> notice;
  bool submitting = false;
};

// The lesson recap dialog's state.
struct LessonRecapModal {
  std::optional<std::int64_t> student;
  std::optional<std::uint64_t> lesson_started_ms;
  std::string score_title;
  std::string highlights;
  std::string weekly_focus;
  std::string recipient_email;
  std::string room_code;
  std::string this_lesson_summary;
  std::string whole_score_summary;
  std::optional<std::string> error;
  std::optional<std::string> sent;
  std::optional<std::string> notice;
  std::int64_t opened_ms = 0;
  bool send_to_room = false;
  bool attach_pdf = true;
  bool whole_score = false;
  bool sending = false;
  bool leave_after_send = false;

  // Switches the scope; highlights the teacher has not edited follow the new scope's summary.
  void set_whole_score(bool value);
};

struct RoomOutcome {
  std::string room_code;
  bool operator==(const RoomOutcome&) const = default;
};
// What `drain` asks the frame to do: start a guest lesson, or join a room.
using JoinOutcome = std::variant<GuestJoin, RoomOutcome>;

namespace event {
struct Resolved {
  base::Result<JoinResolution> value;
};
struct Claimed {
  base::Result<std::string> value;
};
struct Roster {
  base::Result<std::vector<RosterStudent>> value;
};
struct Created {
  base::Result<RosterStudent> value;
};
struct Folder {
  base::Result<StudentFolder> value;
};
struct RecapSent {
  base::Result<std::string> value;
};
}  // namespace event
using StudentEvent =
    std::variant<event::Resolved, event::Claimed, event::Roster, event::Created, event::Folder, event::RecapSent>;

using EventSender = base::Sender<StudentEvent>;

// Asks the GUI for a repaint; callable from any thread.
using Repaint = std::function<void()>;
// Builds the service client a worker uses (the account subsystem's, read anew per request).
using ClientFactory = std::function<api::Client()>;

inline constexpr std::string_view kEnterStudentName = "Enter the student's name.";
inline constexpr std::string_view kPickRoom = "Pick a room for this student.";
inline constexpr std::string_view kInvalidLinkRoom = "This lesson link does not name a valid room.";

// The normalised room code, or the sentence that says what is missing.
base::Result<std::string> validate_new_student(std::string_view student_name, std::string_view room_code);
// "Lesson with <name> - <code>.pdf" (name kept to letters, digits, spaces, "-" and "_", at most
// 40 characters) or "Lesson - <code>.pdf". Nothing when the code is not a valid room code, so
// that no text from a server or a link ever steers where a file goes.
std::optional<std::string> lesson_file_name(std::string_view name, std::string_view room_code);

// Runs `job` on a thread `owner` holds, sends its result wrapped in `Alt` and asks for a repaint.
template <class Alt, class Job>
void spawn(base::Workers& owner, EventSender tx, Repaint repaint, Job job) {
  owner.spawn([tx = std::move(tx), repaint = std::move(repaint), job = std::move(job)]() mutable {
    (void)tx.send(StudentEvent(Alt{job()}));
    if (repaint) repaint();
  });
}

inline constexpr std::string_view kNothingToReplay = "Nothing was marked in that rehearsal to replay.";

// One frame of carrying out a recap link's replay request.
struct ReplayStep {
  enum class Kind { Idle, Wait, Found, GiveUp };
  Kind kind = Kind::Idle;
  std::size_t position = 0;  // for Found: where the timeline's scrubber goes
  bool operator==(const ReplayStep&) const = default;
};

class StudentController {
 public:
  StudentController();
  // Defined out of line.
  StudentController(StudentController&&);
  StudentController& operator=(StudentController&&);
  ~StudentController();

  void load_roster(std::string token, Repaint repaint);
  void open_folder(std::string token, std::int64_t student_id, Repaint repaint);
  void create_student(std::string token, Repaint repaint);
  std::optional<std::string> create_student_in_room(std::string token, std::string_view student_name,
                                                    std::string_view note, std::string_view room_code,
                                                    Repaint repaint);
  void resolve(std::string_view link, Repaint repaint);
  void submit_claim(Repaint repaint);
  void log_lesson(std::string score_title, std::int64_t annotations, std::int64_t audio_pins, bool ended);
  void send_recap(std::string token, SendRecapRequest request, Repaint repaint);
  std::optional<JoinOutcome> drain();

  // The replay request against the room's ascending mark times: `room_ready` when a room is open
  // and its score has a page. Waits while the document fills, gives up 10 s after the room became
  // ready (the toast `kNothingToReplay`), and clears the request once found.
  ReplayStep replay_step(bool room_ready, double now_seconds, const std::vector<std::uint64_t>& mark_times);

  // Marks the start of a lesson when the joined room is one the user hosts.
  void room_joined(bool hosted, std::int64_t now_ms);

  std::optional<std::uint64_t> lesson_started_ms;
  std::optional<shared::lesson_recap::ReplayWindow> replay;
  std::optional<double> replay_waiting_since;
  std::optional<LessonRecapModal> recap;
  std::optional<SendRecapRequest> pending_recap;
  RosterState roster;
  std::optional<GuestJoin> guest;
  std::optional<std::string> resolving_slug;
  std::optional<std::string> resolve_error;
  std::optional<ClaimModal> claim;
  std::optional<base::Result<RosterStudent>> room_student_result;
  bool creating_in_room = false;
  // An add-student request from the roster form is in flight: a second click is ignored.
  bool creating = false;
  bool recap_prompt = false;
  bool recap_prompt_offered = false;
  bool network = true;
  ClientFactory make_client;

  const EventSender& events_tx() const { return events_tx_; }

 private:
  void start_create(std::string token, std::string name, std::string note, std::string code, Repaint repaint);
  EventSender events_tx_;
  base::Receiver<StudentEvent> events_rx_;
  // The requests under way. Last, so that they end before the rest goes.
  std::unique_ptr<base::Workers> workers_ = std::make_unique<base::Workers>();
};

}  // namespace client::rooms
