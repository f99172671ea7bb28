// The rooms' polls and the account's screens run over their own state with a record of what they
// read, and ask the account for its lists as typed commands: the invitations every 20 s while
// signed in (every 120 s while the live watch runs), the recent rooms every 30 s on the start
// page; the statuses a worker reports fill in the start page's record of who waits where. A guest
// lesson's join and end let go of the room and its score through their calls, in order, and ask
// for the join as a typed command.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/src/account/account.hpp"
#include "client/src/auth/account_inputs.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/rooms_frame/rooms_inputs.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "platform/src/crdt/doc.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
using namespace std::chrono_literals;
using commands::Command;
using ::client::account::AccountState;
using rooms_frame::LessonCalls;
using rooms_frame::LessonsInputs;
using rooms_frame::RoomsInputs;
using rooms_frame::RoomsState;
using rooms_frame::RoomStatuses;

// A frame at `now`, without a GUI context.
struct FrameAt {
  sh::FrameRequests requests;
  std::shared_ptr<sh::RepaintSignal> signal =
      std::make_shared<sh::RepaintSignal>([] { return sh::Clock::now(); }, [] {});
  sh::Frame frame;
  FrameAt(sh::Instant start, sh::Instant now) : frame(nullptr, signal, start, now, {}, requests) {}
};

std::vector<Command> commands_of(const commands::Commands& out) {
  std::vector<Command> cs;
  for (const commands::Queued& q : out.queued) cs.push_back(q.command);
  return cs;
}

// Both account polls over a first frame, which starts their clocks, and one frame `after` it.
std::vector<Command> polls_after(const RoomsInputs& in, sh::Duration after) {
  RoomsState r;
  commands::Commands out;
  const sh::Instant start = sh::Clock::now();
  for (const sh::Instant at : {start, start + after}) {
    FrameAt f(start, at);
    rooms_frame::poll_invitations(r, in, out, f.frame);
    rooms_frame::poll_recent_rooms(r, in, out, f.frame);
  }
  return commands_of(out);
}

TEST(RoomsPolls, TheAccountsListsAreAskedForOnTheirPeriods) {
  struct Row {
    const char* name;
    bool signed_in, watched, on_dashboard;
    sh::Duration after;
    std::vector<Command> expected;
  };
  const Row rows[] = {
      {"signed out, nothing is asked", false, false, true, 60s, {}},
      {"the first frame only starts the clocks", true, false, true, 0s, {}},
      {"invitations before 20 s wait", true, false, false, 19s, {}},
      {"invitations at 20 s", true, false, false, 20s, {Command::RefreshInvitations}},
      {"the live watch waits 120 s", true, true, false, 60s, {}},
      {"the live watch at 120 s", true, true, false, 120s, {Command::RefreshInvitations}},
      {"recent rooms only on the start page", true, false, false, 30s, {Command::RefreshInvitations}},
      {"recent rooms at 30 s on the start page", true, false, true, 30s,
       {Command::RefreshInvitations, Command::RefreshRecentRooms}},
  };
  for (const Row& row : rows) {
    RoomsInputs in;
    in.signed_in = row.signed_in;
    in.invitations_watched = row.watched;
    in.on_dashboard = row.on_dashboard;
    EXPECT_EQ(polls_after(in, row.after), row.expected) << row.name;
  }
}

// The recent rooms are asked for only while the service keeps the account's list; the frames in
// which it does not leave the clock where it was, so the list is asked for as soon as it does.
TEST(RoomsPolls, TheRecentRoomsWaitForTheServicesListWithTheirClockKept) {
  struct Row {
    const char* name;
    std::vector<bool> served;  // at 0 s, 30 s, 31 s
    std::vector<Command> expected;
  };
  const Row rows[] = {
      {"served throughout: at 30 s", {true, true, true}, {Command::RefreshRecentRooms}},
      {"not served: nothing", {true, false, false}, {}},
      {"served again at 31 s: at once", {true, false, true}, {Command::RefreshRecentRooms}},
  };
  for (const Row& row : rows) {
    RoomsState r;
    commands::Commands out;
    const sh::Instant start = sh::Clock::now();
    const sh::Duration at[] = {0s, 30s, 31s};
    for (std::size_t i = 0; i < 3; ++i) {
      RoomsInputs in;
      in.signed_in = true;
      in.on_dashboard = true;
      in.rooms_served = row.served[i];
      FrameAt f(start, start + at[i]);
      rooms_frame::poll_recent_rooms(r, in, out, f.frame);
    }
    EXPECT_EQ(commands_of(out), row.expected) << row.name;
  }
}

TEST(RoomsPolls, ReportedStatusesFillTheStartPagesPresence) {
  RoomsState r;
  start_page::Presence presence;
  RoomsInputs in;
  in.presence = &presence;
  commands::Commands out;
  const rooms_frame::RoomStatuses first{{"ABC123", {"ana"}}}, second{{"ABC123", {"ana", "ben"}}, {"XYZ789", {}}};
  ASSERT_TRUE(r.room_status_tx.send(first));
  ASSERT_TRUE(r.room_status_tx.send(second));
  const sh::Instant now = sh::Clock::now();
  FrameAt f(now, now);
  rooms_frame::take_room_statuses(r, in, out, f.frame);
  // The newest report holds.
  EXPECT_EQ(r.room_statuses, second);
  EXPECT_EQ(presence, second);
  EXPECT_TRUE(out.queued.empty());
}

TEST(AccountScreens, TheRosterIsAskedForOncePerSignInAndForgottenOnceSignedOut) {
  struct Row {
    const char* name;
    bool roster_requested;
    std::vector<Command> expected;
  };
  // Signed out (the controller starts so), with no GUI context: only the roster is decided.
  const Row rows[] = {
      {"signed out after a roster was asked for", true, {Command::ForgetRoster}},
      {"signed out with none asked for", false, {}},
  };
  for (const Row& row : rows) {
    AccountState a(auth::AuthServices::system());
    AccountInputs in;
    in.on_dashboard = true;
    in.roster_requested = row.roster_requested;
    commands::Commands out;
    const sh::Instant now = sh::Clock::now();
    FrameAt f(now, now);
    ::client::account::account_screens(a, in, out, f.frame);
    EXPECT_EQ(commands_of(out), row.expected) << row.name;
  }
}

// The calls a lesson makes, named in the order they were made.
struct CallLog final : LessonCalls {
  std::vector<std::string> made;
  void disconnect() override { made.push_back("disconnect"); }
  void let_go_of_score() override { made.push_back("let go of score"); }
  void stay_local(const std::optional<std::filesystem::path>& kept) override {
    made.push_back(kept ? "stay local at " + kept->string() : "stay local unsaved");
  }
  void show_start_page() override { made.push_back("start page"); }
};

TEST(RoomsLessons, AGuestJoinLetsGoOfTheRoomOpenAndAsksForTheJoin) {
  struct Row {
    const char* name;
    bool signed_in, in_room;
    std::vector<std::string> made;
    bool guest_kept;
    Command join;  // the member's road, which clears a waiting intent, or the guest's own
  };
  const Row rows[] = {
      {"signed in, the account joins as itself", true, true, {}, false, Command::JoinRoom},
      {"signed out outside a room", false, false, {}, true, Command::StartJoin},
      {"signed out in a room, the room and its score go first", false, true, {"disconnect", "let go of score"}, true,
       Command::StartJoin},
  };
  for (const Row& row : rows) {
    RoomsState r;
    r.students->network = false;
    r.students->claim = ::client::rooms::ClaimModal{};
    LessonsInputs in;
    in.signed_in = row.signed_in;
    if (row.in_room) in.room = mode::Room{"OLD0000001", std::nullopt, false};
    CallLog log;
    commands::Commands out;
    ::client::rooms::GuestJoin guest;
    guest.student_name = "Mia";
    guest.room_code = "GUEST00001";
    rooms_frame::join_as_guest(r, in, log, out, guest);
    EXPECT_EQ(log.made, row.made) << row.name;
    EXPECT_EQ(out.queued, (std::vector<commands::Queued>{{row.join, commands::Text{"GUEST00001"}}}))
        << row.name;
    EXPECT_EQ(r.students->guest.has_value(), row.guest_kept) << row.name;
    EXPECT_EQ(r.students->claim.has_value(), !row.guest_kept) << row.name << ": a guest's join closes the claim";
  }
}

// Ending a guest lesson whose room never brought its score: the room is let go of, the start page
// shows and the student-pass claim opens; outside a guest lesson nothing happens.
TEST(RoomsLessons, AGuestLessonWithoutAScoreEndsOnTheStartPage) {
  platform::crdt::Doc doc;
  for (const bool guest : {true, false}) {
    RoomsState r;
    r.students->network = false;
    if (guest) r.students->guest = ::client::rooms::GuestJoin{"Mia", "GUEST00001", "", "", "Ann Lee"};
    LessonsInputs in;
    in.room = mode::Room{"GUEST00001", std::string("Minuet"), false};
    in.doc = &doc;
    CallLog log;
    commands::Commands out;
    rooms_frame::end_guest_lesson(r, in, log, out);
    const std::vector<std::string> made = guest ? std::vector<std::string>{"disconnect", "start page"}
                                                : std::vector<std::string>{};
    EXPECT_EQ(log.made, made);
    EXPECT_EQ(r.students->claim.has_value(), guest);
    EXPECT_TRUE(out.queued.empty());
  }
}

}  // namespace
}  // namespace client::app
