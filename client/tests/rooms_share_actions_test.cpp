// The room-share window's actions carried out by the rooms operations.
#include <gtest/gtest.h>

#include "client/src/rooms/share_actions.hpp"
#include "client/src/sync/room_link.hpp"

namespace client::rooms::share {
namespace {

// Everything the window's actions may touch, starting as the host of room STUDIO01 with nobody
// signed in. `ctx` points at the sibling members and its callbacks capture `this`, so a Fixture
// has to stay where it was built: a copy's context would still write to the first one's lists.
struct Fixture {
  StudentController students;
  std::vector<std::string> blocked;
  moderation::Moderation mod{moderation::ModerationService{}, moderation::BlockSettings{&blocked, "ann", nullptr}};
  std::vector<std::string> copied, toasts;
  bool closed = false;
  ShareContext ctx;
  Fixture() {
    // With the network off a student request is marked as under way but no answer follows, so
    // `creating_in_room` stays readable after the call.
    students.network = false;
    ctx.in_room = true;
    ctx.room_code = "STUDIO01";
    ctx.students = &students;
    ctx.moderation = &mod;
    ctx.copy_text = [this](std::string t) { copied.push_back(t); };
    ctx.toast = [this](std::string t) { toasts.push_back(t); };
    ctx.close_share_window = [this] { closed = true; };
    // The recap has a room state of its own; a test that changes `ctx.in_room` leaves this one
    // hosted.
    ctx.recap_room.in_room = true;
    ctx.recap_room.hosted = true;
    ctx.recap_room.room_code = "STUDIO01";
  }
};

TEST(ShareActions, CopyingAndStudents) {
  Fixture f;
  apply_room_share_action(f.ctx, action::CopyCode{});
  EXPECT_EQ(f.copied, std::vector<std::string>{"STUDIO01"});
  EXPECT_EQ(f.toasts, std::vector<std::string>{std::string(kRoomCodeCopied)});
  f.ctx.in_room = false;
  apply_room_share_action(f.ctx, action::CopyCode{});
  EXPECT_EQ(f.copied.size(), 1u);
  // The action carries the whole link, so it works although `in_room` is still false here, where
  // CopyCode has just done nothing.
  apply_room_share_action(f.ctx, action::CopyLink{"https://tessaline.app/join/STUDIO01"});
  EXPECT_EQ(f.ctx.status_line, std::string(kLinkCopied));
  f.ctx.in_room = true;

  // The name is good and only the token is missing, so the message can come from nothing but the
  // sign-in check.
  apply_room_share_action(f.ctx, action::AddStudent{"Leo", ""});
  EXPECT_EQ(f.ctx.student_message, std::string(kSignInToAddStudents));
  EXPECT_FALSE(f.students.creating_in_room);
  f.ctx.token = "tok";
  // Cleared so that the message expected next cannot be the one left by the call before.
  f.ctx.student_message.reset();
  // A name of blanks alone counts as no name, and with the token now set this check is reached.
  apply_room_share_action(f.ctx, action::AddStudent{" ", ""});
  EXPECT_EQ(f.ctx.student_message, std::string(kEnterStudentName));
  f.ctx.student_message.reset();
  apply_room_share_action(f.ctx, action::AddStudent{"Leo", "Piano"});
  EXPECT_FALSE(f.ctx.student_message);
  EXPECT_TRUE(f.students.creating_in_room);
}

TEST(ShareActions, RecapReportsAndBlocks) {
  {
    // The close action closes the window and does nothing else, in a room or not.
    for (const bool in_room : {true, false}) {
      // Built anew for each pass, since `closed` is never set back to false and the second pass
      // would otherwise succeed on the first one's result.
      Fixture c;
      c.ctx.in_room = in_room;
      apply_room_share_action(c.ctx, action::Close{});
      EXPECT_TRUE(c.closed) << in_room;
      EXPECT_TRUE(c.copied.empty() && c.toasts.empty()) << in_room;
      EXPECT_FALSE(c.students.recap || c.mod.state.report) << in_room;
    }
  }
  Fixture f;
  apply_room_share_action(f.ctx, action::SendRecap{});
  EXPECT_TRUE(f.closed);
  ASSERT_TRUE(f.students.recap);
  EXPECT_FALSE(f.students.recap->leave_after_send);
  // A name of two blanks counts as none, so the report's target falls back to the label "Room
  // owner".
  apply_room_share_action(f.ctx, action::ReportRoom{std::string("  ")});
  ASSERT_TRUE(f.mod.state.report);
  EXPECT_EQ(f.mod.state.report->target, moderation::ReportTarget::room("Room owner", "STUDIO01"));
  // The room report is still open here; the new report replaces its target.
  apply_room_share_action(f.ctx, action::ReportUser{"bo"});
  EXPECT_EQ(f.mod.state.report->target, moderation::ReportTarget::user("bo", "STUDIO01"));
  // Blocking asks first: the action leaves the name in `block_prompt`.
  apply_room_share_action(f.ctx, action::Block{"bo"});
  EXPECT_EQ(f.mod.state.block_prompt, "bo");
  // Written straight into the list that the block settings point at, so no earlier block has to be
  // confirmed for the Unblock below.
  f.blocked = {"cy"};
  // "@Cy" finds "cy": the leading @ and the case of the letters do not count.
  apply_room_share_action(f.ctx, action::Unblock{"@Cy"});
  EXPECT_TRUE(f.blocked.empty());
}

TEST(ShareActions, PresenterRequestsAreDismissedOneAtATime) {
  Fixture f;
  platform::crdt::Doc doc(3);
  sync::RoomLink link;
  link.present_requests = {{"bo", "bo"}, {"bo", "bo"}, {"cy", "cy"}};
  Presenter p;
  PresenterRoom room{&doc, &link, "STUDIO01", true, "ann", {"ann", "bo", "cy"}, nullptr};
  f.ctx.presenter = &p;
  f.ctx.presenter_room = &room;
  // By position: the row denied goes, whoever else asked; a position past the queue changes nothing.
  apply_room_share_action(f.ctx, action::DismissRequest{5});
  EXPECT_EQ(link.present_requests.size(), 3u);
  link.present_requests = {{"bo", "bo"}, {"cy", "cy"}, {"bo", "bo"}, {"dee", "dee"}};
  apply_room_share_action(f.ctx, action::DismissRequest{1});
  using Requests = std::deque<std::pair<std::string, std::string>>;
  // Position 1 was cy. The second bo moves up from 2 to 1 and dee from 3 to 2, so the next call's
  // position 2 means dee.
  EXPECT_EQ(link.present_requests, (Requests{{"bo", "bo"}, {"bo", "bo"}, {"dee", "dee"}}));
  apply_room_share_action(f.ctx, action::DismissRequest{2});
  EXPECT_EQ(link.present_requests, (Requests{{"bo", "bo"}, {"bo", "bo"}}));
  link.present_requests.push_back({"cy", "cy"});
  // The queue is bo, bo, cy; dropping position 0 leaves bo, cy. Accepting bo below then leaves cy
  // alone.
  apply_room_share_action(f.ctx, action::DismissRequest{0});
  EXPECT_EQ(link.present_requests.size(), 2u);
  apply_room_share_action(f.ctx, action::AcceptRequest{"bo", "bo"});
  EXPECT_EQ(link.present_requests.size(), 1u);
  EXPECT_EQ(p.get_active_presenter(room), "bo");
  apply_room_share_action(f.ctx, action::StopPresenting{});
  EXPECT_FALSE(p.get_active_presenter(room));
}

// "Approve" hands the role to the requester the window listed, under the name it gave, and takes
// every request of that user off the queue; a request already gone from the queue is no reason
// to refuse.
TEST(ShareActions, ApprovingARequestCrownsTheRequesterUnderTheListedName) {
  // `queued` is the queue before the approval and `left` what must remain after it. In the second
  // row bo has no request waiting, so the queue stays as it was while bo still gets the role.
  const struct {
    const char* what;
    std::deque<std::pair<std::string, std::string>> queued, left;
  } rows[] = {
      {"two requests of the user and one of another", {{"bo", "Bo"}, {"cy", "cy"}, {"bo", "Bo"}}, {{"cy", "cy"}}},
      {"the request no longer queued", {{"cy", "cy"}}, {{"cy", "cy"}}},
  };
  for (const auto& row : rows) {
    Fixture f;
    platform::crdt::Doc doc(3);
    sync::RoomLink link;
    link.present_requests = row.queued;
    std::vector<std::string> toasts;
    Presenter p;
    PresenterRoom room{&doc, &link, "STUDIO01", true, "ann", {"ann", "bo", "cy"}, nullptr};
    // The presenter's notice goes through the room's own callback, not `ctx.toast`, so it is
    // collected in a list of its own.
    room.toast = [&](std::string t) { toasts.push_back(std::move(t)); };
    f.ctx.presenter = &p;
    f.ctx.presenter_room = &room;
    apply_room_share_action(f.ctx, action::AcceptRequest{"bo", "Bo"});
    EXPECT_EQ(link.present_requests, row.left) << row.what;
    EXPECT_EQ(p.get_active_presenter(room), "bo") << row.what;
    // The notice shows the listed name "Bo", while the role above is held under the user's id
    // "bo".
    EXPECT_EQ(toasts, std::vector<std::string>{"👑 Bo is now the presenter"}) << row.what;
  }
}

// Following switched on or off forgets the presenter's framing applied last.
TEST(ShareActions, TheFollowSwitchForgetsThePresentersLastFraming) {
  for (const bool was_following : {false, true}) {
    Fixture f;
    platform::crdt::Doc doc(3);
    sync::RoomLink link;
    Presenter p;
    p.follow.following = was_following;
    shared::room_messages::ViewportUpdate framing;
    framing.room_code = "STUDIO01";
    framing.user = "bo";
    // Put in by hand, as if bo's framing had already been applied; without it the last expectation
    // would hold even if the switch cleared nothing.
    p.follow.presenter_view = framing;
    PresenterRoom room{&doc, &link, "STUDIO01", false, "ann", {"ann", "bo"}, nullptr};
    f.ctx.presenter = &p;
    f.ctx.presenter_room = &room;
    apply_room_share_action(f.ctx, action::ToggleFollow{});
    EXPECT_EQ(p.follow.following, !was_following);
    EXPECT_FALSE(p.follow.presenter_view) << (was_following ? "switched off" : "switched on");
  }
}

// The actions that speak for the room need one: outside it they do nothing.
TEST(ShareActions, HostingInvitingAndRevokingByWhereTheUserIs) {
  // `calls` is the exact log the action must leave; an empty one means that none of the three
  // callbacks ran.
  struct Case {
    const char* what;
    RoomShareAction action;
    bool in_room;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"create and host", action::Confirm{"Lesson", true, false, {}, {}}, false, {"host Lesson"}},
      {"invite", action::InviteMore{{"a"}, {"b"}}, true, {"invite STUDIO01 Quartet 1+1"}},
      {"invite outside a room", action::InviteMore{{"a"}, {}}, false, {}},
      {"revoke", action::Revoke{9}, true, {"revoke STUDIO01 9"}},
      {"revoke outside a room", action::Revoke{9}, false, {}},
      {"copy code outside a room", action::CopyCode{}, false, {}},
  };
  for (const Case& c : cases) {
    Fixture f;
    std::vector<std::string> calls;
    f.ctx.in_room = c.in_room;
    f.ctx.room_name = "Quartet";
    // The callbacks only write down what they were given. An invitation logs the code and name
    // taken from the context, then the sizes of the edit and view lists: {"a"} and {"b"} give
    // "1+1".
    f.ctx.confirm_share_room = [&](const action::Confirm& x) { calls.push_back("host " + x.room_name); };
    f.ctx.invite_many = [&](const std::string& code, const std::optional<std::string>& name,
                            const action::InviteMore& x) {
      calls.push_back("invite " + code + " " + name.value_or("") + " " + std::to_string(x.invite_edit.size()) + "+" +
                      std::to_string(x.invite_view.size()));
    };
    f.ctx.revoke_invitation = [&](const std::string& code, std::int64_t id) {
      calls.push_back("revoke " + code + " " + std::to_string(id));
    };
    apply_room_share_action(f.ctx, c.action);
    EXPECT_EQ(calls, c.calls) << c.what;
    // The row for copying the code rests on this line, as that action would leave `calls` empty in
    // a room too.
    EXPECT_TRUE(f.copied.empty()) << c.what;
    EXPECT_FALSE(f.closed) << c.what;
  }
}

}  // namespace
}  // namespace client::rooms::share
