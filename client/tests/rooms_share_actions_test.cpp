// The room-share window's actions carried out by the rooms operations.
#include <gtest/gtest.h>

#include "client/src/rooms/share_actions.hpp"
#include "client/src/sync/room_link.hpp"

namespace client::rooms::share {
namespace {

struct Fixture {
  StudentController students;
  std::vector<std::string> blocked;
  moderation::Moderation mod{moderation::ModerationService{}, moderation::BlockSettings{&blocked, "ann", nullptr}};
  std::vector<std::string> copied, toasts;
  bool closed = false;
  ShareContext ctx;
  Fixture() {
    students.network = false;
    ctx.in_room = true;
    ctx.room_code = "STUDIO01";
    ctx.students = &students;
    ctx.moderation = &mod;
    ctx.copy_text = [this](std::string t) { copied.push_back(t); };
    ctx.toast = [this](std::string t) { toasts.push_back(t); };
    ctx.close_share_window = [this] { closed = true; };
    ctx.recap_room.in_room = true;
    ctx.recap_room.hosted = true;
    ctx.recap_room.room_code = "STUDIO01";
  }
};

TEST(ShareActions, CopyingAndStudents) {
  Fixture f;
  apply_share_action(f.ctx, action::CopyCode{});
  EXPECT_EQ(f.copied, std::vector<std::string>{"STUDIO01"});
  EXPECT_EQ(f.toasts, std::vector<std::string>{std::string(kRoomCodeCopied)});
  f.ctx.in_room = false;
  apply_share_action(f.ctx, action::CopyCode{});
  EXPECT_EQ(f.copied.size(), 1u);
  apply_share_action(f.ctx, action::CopyLink{"https://tessaline.app/join/STUDIO01"});
  EXPECT_EQ(f.ctx.status_line, std::string(kLinkCopied));
  f.ctx.in_room = true;

  apply_share_action(f.ctx, action::AddStudent{"Leo", ""});
  EXPECT_EQ(f.ctx.student_message, std::string(kSignInToAddStudents));
  EXPECT_FALSE(f.students.creating_in_room);
  f.ctx.token = "tok";
  f.ctx.student_message.reset();
  apply_share_action(f.ctx, action::AddStudent{" ", ""});
  EXPECT_EQ(f.ctx.student_message, std::string(kEnterStudentName));
  f.ctx.student_message.reset();
  apply_share_action(f.ctx, action::AddStudent{"Leo", "Piano"});
  EXPECT_FALSE(f.ctx.student_message);
  EXPECT_TRUE(f.students.creating_in_room);
}

TEST(ShareActions, RecapReportsAndBlocks) {
  Fixture f;
  apply_share_action(f.ctx, action::SendRecap{});
  EXPECT_TRUE(f.closed);
  ASSERT_TRUE(f.students.recap);
  EXPECT_FALSE(f.students.recap->leave_after_send);
  apply_share_action(f.ctx, action::ReportRoom{std::string("  ")});
  ASSERT_TRUE(f.mod.state.report);
  EXPECT_EQ(f.mod.state.report->target, moderation::ReportTarget::room("Room owner", "STUDIO01"));
  apply_share_action(f.ctx, action::ReportUser{"bo"});
  EXPECT_EQ(f.mod.state.report->target, moderation::ReportTarget::user("bo", "STUDIO01"));
  apply_share_action(f.ctx, action::Block{"bo"});
  EXPECT_EQ(f.mod.state.block_prompt, "bo");
  f.blocked = {"cy"};
  apply_share_action(f.ctx, action::Unblock{"@Cy"});
  EXPECT_TRUE(f.blocked.empty());
}

TEST(ShareActions, PresenterRequestsAreDismissedOneAtATime) {
  Fixture f;
  platform::crdt::Doc doc(3);
  sync::RoomLink link;
  link.presenter_requests = {{"bo", "bo"}, {"bo", "bo"}, {"cy", "cy"}};
  Presenter p;
  PresenterRoom room{&doc, &link, "STUDIO01", true, "ann", {"ann", "bo", "cy"}, nullptr, nullptr};
  f.ctx.presenter = &p;
  f.ctx.presenter_room = &room;
  apply_share_action(f.ctx, action::DismissRequest{"bo", "bo"});
  EXPECT_EQ(link.presenter_requests.size(), 2u);
  apply_share_action(f.ctx, action::AcceptRequest{"bo"});
  EXPECT_EQ(link.presenter_requests.size(), 1u);
  EXPECT_EQ(p.active(room), "bo");
  apply_share_action(f.ctx, action::StopPresenting{});
  EXPECT_FALSE(p.active(room));
}

}  // namespace
}  // namespace client::rooms::share
