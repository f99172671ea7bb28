#pragma once
// The rooms as the dashboard and the frame keep them: the status of the rooms in the history,
// the account's invitations and recent rooms (each polled on its own period), the comments of
// rooms kept from their last visit, the presenter, the lessons, the roster, the student pass,
// reports and blocks, and the room-share window. Every call works on the rooms' own state, reads
// the rest of the application in the records of rooms_inputs.hpp, and queues what it asks of the
// others; the steps are installed into the frame's slots by install().
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/channel.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/model/comment_data.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/rooms/comments_panel.hpp"
#include "client/src/rooms/layouts.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "platform/src/shell/app.hpp"
#include "client/src/frame/commands.hpp"

// The state below holds these by pointer and the functions take or give them, so their headers
// (with the workers and windows behind them) are parsed only by the files that use them.
namespace client::history {
struct HistoryConfig;
}
namespace client::audio {
class AlertPlayer;
}
namespace client::rooms {
class StudentController;
}
namespace client::rooms::roster {
struct GuestJoin;
}
namespace client::rooms::moderation {
class Moderation;
struct Account;
}
namespace client::rooms::recap {
struct RecapRoom;
struct RecapAction;
}

namespace client::rooms {
struct PresenterRoom;
}
namespace client::rooms_frame {
struct RoomsInputs;
struct CommentsInputs;
struct LessonsInputs;
class LessonCalls;
struct RoomShareWindow;
struct ShareWindowInputs;
class ShareCalls;
}  // namespace client::rooms_frame
namespace client::frame {
extern template struct StateFree<rooms_frame::RoomShareWindow>;
}  // namespace client::frame

namespace client::rooms_frame {

namespace commands = frame::commands;
using frame::OwnedState;

using RoomStatuses = std::map<std::string, std::vector<std::string>>;

struct RoomsState {
  RoomStatuses room_statuses;
  base::Sender<RoomStatuses> room_status_tx;
  base::Receiver<RoomStatuses> room_status_rx;
  // When each poll last ran: stamped as the application is built (`stamp_polls`, on the clock
  // its frames will carry), else started by the first frame that runs them.
  std::optional<platform::shell::Instant> invitations_polled;
  std::optional<platform::shell::Instant> recent_rooms_polled;
  std::optional<platform::shell::Instant> room_status_polled;
  std::map<std::string, std::vector<model::CommentData>> room_comments_cache;
  // This client's private comments per room code: never in the room's document.
  std::map<std::string, ::client::rooms::comments::PrivateComments> private_comments;
  // The room whose private comments were brought back from the cache since it was joined.
  std::optional<std::string> private_restored_for;
  // The room-share window (room_share_state.hpp), made by room_share::make_window.
  // Never empty.
  OwnedState<RoomShareWindow> share;
  // Who presents in the room and whether this window follows (client/src/rooms/presenter.hpp), and
  // the presenter the last frame saw.
  ::client::rooms::Presenter presenter;
  std::optional<std::string> presenter_seen;
  // Students, join links and guest lessons (client/src/rooms/student_controller.hpp).
  std::unique_ptr<::client::rooms::StudentController> students;
  // Where the claim window put its buttons in the last frame.
  ::client::rooms::ClaimLayout claim_layout;
  // A joined room whose first state came without its score (the join reached the server before
  // the host's state): a later document message shows the host's state is in, and the join is
  // sent again. `score_asks` counts those joins since the user joined.
  bool joined_without_score = false;
  int score_asks = 0;
  // The comments panel's sort, read set and editor, and where it drew its cards last frame (the
  // card click reads that rectangle).
  ::client::rooms::comments::CommentsPanel comments_panel;
  ::client::rooms::comments::PanelLayout comments_layout;
  // Where the roster card and the roster window drew their controls last frame.
  ::client::rooms::roster_ui::CardLayout roster_card_layout;
  ::client::rooms::roster_ui::RosterLayout roster_layout;
  // Reports and blocks (client/src/rooms/moderation_actions.hpp), made at start.
  std::unique_ptr<::client::rooms::moderation::Moderation> moderation;

  RoomsState();
  ~RoomsState();
};

namespace cm = ::client::rooms::comments;

// Frame steps over the rooms' own state, handed what they read of the others and the queue of
// what they ask of them. Invitations every 20 s while signed in (120 s while the live watch runs);
// recent rooms every 30 s and the room status every 5 s on the dashboard; the status a worker
// reported; a frame a second while signed in or on the dashboard.
// The polls' clocks at the application's building: the invitations and the recent rooms a whole
// period off, the room status due at once (stamped 10 s before), so that the first start-page
// frame asks who waits in the recent rooms.
void stamp_polls(RoomsState& r, platform::shell::Instant built_at);
void poll_invitations(RoomsState& r, const RoomsInputs& in, commands::Commands& out, platform::shell::Frame& f);
void poll_recent_rooms(RoomsState& r, const RoomsInputs& in, commands::Commands& out, platform::shell::Frame& f);
void poll_room_status(RoomsState& r, const RoomsInputs& in, commands::Commands& out, platform::shell::Frame& f);
void take_room_statuses(RoomsState& r, const RoomsInputs& in, commands::Commands& out, platform::shell::Frame& f);
void pace_repaint(RoomsState& r, const RoomsInputs& in, commands::Commands& out, platform::shell::Frame& f);

// A presenter change the room's document brought is followed (or stopped following); asking to
// present, crowning oneself (as the host) and standing down. The presenter's notices are queued
// as toasts. A host without a name to present under is told so (this toast) and the sign-in
// opens.
inline constexpr std::string_view kSignInToPresent =
    "Sign in to present: the others follow the presenter by name, and this computer has none yet.";
void follow_presenter(RoomsState& r, const ::client::rooms::PresenterRoom& room, commands::Commands& out,
                      platform::shell::Frame& f);
// The presenter logic told of a possible change of presenter against `before` (the presenter
// noted before the room's document changed): a new presenter is followed, one gone is let go,
// and the presenter now is taken as seen. Whether the presenter changed.
bool presenter_changed(RoomsState& r, const ::client::rooms::PresenterRoom& room,
                       const std::optional<std::string>& before, commands::Commands& out);
void carry_out_presenter_command(RoomsState& r, const ::client::rooms::PresenterRoom& room, commands::Commands& out,
                                 commands::Command c);

// Comments of the open document, for the page's comment editor and painter, and the comments
// panel. Each write decides where the comment goes (in a room, a private one stays in this
// client's store and never reaches the room), mirrors it into the tools' state and refreshes the
// room's comment cache. The place is where the open document's comments are written now. Then
// the moderation of people: the frame step of reports and blocks (their answers, the block list
// brought together with the server's once per sign-in, the block question and the report window),
// and the block list's section of the Preferences window.
cm::CommentPlace comment_place(RoomsState& r, const CommentsInputs& in);
void write_comment(RoomsState& r, const CommentsInputs& in, const model::CommentData& comment, bool is_private,
                   const std::optional<cm::CommentSignSpec>& sign);
bool edit_comment(RoomsState& r, const CommentsInputs& in, const std::string& id, std::string_view text,
                  bool is_private, const std::optional<cm::CommentSignSpec>& sign);
bool delete_comment(RoomsState& r, const CommentsInputs& in, const std::string& id);
std::vector<cm::ShownComment> shown_comments(RoomsState& r, const CommentsInputs& in);
void comments_panel_body(RoomsState& r, const CommentsInputs& in, commands::Commands& out, float width, bool& open);
void cache_current_room_comments(RoomsState& r, const CommentsInputs& in);
void take_private_comments(RoomsState& r, const CommentsInputs& in, const std::string& code,
                           cm::PrivateComments privates);
void private_comments_home(RoomsState& r, const CommentsInputs& in);
// The room's document arrived: once per join, the private comments the cache kept come back.
void room_document_arrived(RoomsState& r, const CommentsInputs& in);
void moderation_step(RoomsState& r, const ::client::rooms::moderation::Account& account, platform::shell::Frame& f);
void blocked_people_section(RoomsState& r, const ::client::rooms::moderation::Account& account);

// The lessons, the roster and the student pass over the rooms' own state, handed what they read of
// the others, the calls that let go of the room and its score, and the queue of what they ask of
// them (a room to join, a toast). Joining as a guest (a student's link resolved to a lesson):
// signed out, the room open is let go, the guest join is kept, the room is joined and the lesson's
// start is logged. Ending it: its end is logged with the marks counted, the room is closed, the
// score is kept under "lessons" beside the settings (never replacing an earlier lesson; a place
// that cannot be written is told), it stays open as a local score, and the claim window opens.
::client::rooms::recap::RecapRoom recap_room(const RoomsState& r, const LessonsInputs& in);
std::uint64_t lesson_activity(const RoomsState& r, const LessonsInputs& in);
void join_as_guest(RoomsState& r, const LessonsInputs& in, LessonCalls& calls, commands::Commands& out,
                   const ::client::rooms::roster::GuestJoin& guest);
void end_guest_lesson(RoomsState& r, const LessonsInputs& in, LessonCalls& calls, commands::Commands& out);
// A student's link resolved (drained from the student controller by the caller): a guest joins
// the lesson, a room is joined.
void take_student_outcome(RoomsState& r, const LessonsInputs& in, LessonCalls& calls, commands::Commands& out,
                          platform::shell::Frame& f, const ::client::rooms::JoinOutcome& outcome);
void roster_step(RoomsState& r, const LessonsInputs& in, commands::Commands& out, platform::shell::Frame& f);
// The join links handed over this frame (drained from the open queue by the caller).
void take_join_links(RoomsState& r, const LessonsInputs& in, const std::vector<std::string>& links);
// The student pass claim, while it is open: drawn by the dialogs at its place in their order.
void claim_window(RoomsState& r, const platform::shell::RepaintHandle& repaint);
// The account's side of the roster: forgotten at sign-out, so that the next account asks for its
// own; asked for once while signed in.
void forget_roster(RoomsState& r);
void load_roster_once(RoomsState& r, const LessonsInputs& in);

// Codes of the "RemoteRoom" items of the history, in history order.
std::vector<std::string> room_codes_of(const history::HistoryConfig& config);

// The room-status address: STATUS_SERVER_URL, else derived from the collaboration address. A test
// run (`test_servers`) takes only a test-safe STATUS_SERVER_URL of the process's environment; `env`
// answers for the others.
std::string room_status_url(const std::function<std::optional<std::string>(const char*)>& env, bool test_servers);

// What the rooms' steps read of the others, bound once when they are installed; the application
// implements every call (client/src/app/rooms_calls.cpp).
class Host {
 public:
  virtual ~Host() = default;
  // The read views of the others, each gathered afresh when a step runs: the polls', the
  // lessons' and the room-share window's, the presenter's view of the room, the account as
  // moderation sees it, the join links handed over since the last frame, what wakes the window.
  virtual RoomsInputs inputs() const = 0;
  virtual LessonsInputs lessons() const = 0;
  virtual ::client::rooms::PresenterRoom presenter_room() const = 0;
  virtual ::client::rooms::moderation::Account account() const = 0;
  virtual std::vector<std::string> join_links() const = 0;
  virtual ShareWindowInputs share_inputs() const = 0;
  virtual platform::shell::RepaintHandle repaint() const = 0;
  // The calls a guest lesson and the window's answers make into the others.
  virtual LessonCalls& lesson_calls() const = 0;
  virtual ShareCalls& share_calls() const = 0;
  // The sign-in opened.
  virtual void open_sign_in() const = 0;
  // A room joined: through the sign-in first when signed out (`begin_join`), or at once
  // (`start_join`: a guest needs no account); and the join that waited for a sign-in given up.
  virtual void begin_join(const std::string& code) const = 0;
  virtual void start_join(const std::string& code) const = 0;
  virtual void drop_room_intent() const = 0;
  // The application's command queue, and the call that carries out at once what a step queued
  // there from a position on, in the frame that asked.
  virtual commands::Commands& queue() const = 0;
  virtual void carry_out_asked(std::size_t from) const = 0;
};

// The record the rooms' steps are bound to.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// Fills the rooms' slots ("invitations", "recent rooms", "room status", "room status arrivals",
// "join links", "student answers", "room repaint pacing", "presenter", "roster", "reports and
// blocks") with their steps, and carries out the
// presenter's commands (RequestPresent, CrownPresenter, StandDown) and ShareRoom; at once, the
// joins (JoinRoom, StartJoin, DropRoomIntent), the roster's (LoadRoster, ForgetRoster) and the
// presenter's framing kept for the follow (KeepPresenterView).
void install(RoomsState& r, const Deps& deps, frame::Registry& slots);
// The presenter's commands as install carries them out, for the bars' buttons that call them
// directly: a host with no name to present under is told so and the sign-in opens.
void presenter_command(RoomsState& r, const Deps& deps, commands::Command c);
// The room window's turn, the last of the frame's dialogs: its codes' frame ended, and, while it is
// open over a score and the window is not full screen, the window drawn and its answer carried out.
void room_window_step(RoomsState& r, const Deps& deps, platform::shell::Frame& f);

}  // namespace client::rooms_frame
