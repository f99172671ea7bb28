// The modal router's decisions: the order of the steps, the Add Pages sizes, the crop page, the
// bar-fixer card, the open-file question and the room window's rules and actions.
#include <gtest/gtest.h>

#include <set>

#include "imgui.h"

#include "client/src/modal_router/router.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/tests/toolkit_support.hpp"

namespace client::modal_router {
namespace {

TEST(ModalRouter, SeveralOpenDialogsDrawInTheirFixedOrder) {
  OpenDialogs d;
  d.room_window = true;
  d.update = true;
  d.merge = true;
  d.pending_os_open = true;
  d.comments_panel = true;
  d.about = true;
  EXPECT_EQ(steps_to_draw(d), (std::vector<Step>{Step::Merge, Step::OpenFileQuestion, Step::UpdateWindow,
                                                 Step::AboutWindow, Step::CommentsPanel, Step::RoomWindow}));
}

TEST(ModalRouter, FullScreenHidesTheCommentsPanelAndItComesBack) {
  OpenDialogs d;
  d.comments_panel = true;
  d.room_window = true;
  d.fullscreen = true;
  EXPECT_TRUE(steps_to_draw(d).empty());
  d.fullscreen = false;
  EXPECT_EQ(steps_to_draw(d), (std::vector<Step>{Step::CommentsPanel, Step::RoomWindow}));
}

TEST(ModalRouter, BarFixerCardGivesWayToDocumentDialogsButNotToTheUpdateWindow) {
  OpenDialogs d;
  d.bar_fixer_tool = true;
  EXPECT_TRUE(bar_fixer_card_visible(d));
  d.blank = true;
  EXPECT_FALSE(bar_fixer_card_visible(d));
  d.blank = false;
  EXPECT_TRUE(bar_fixer_card_visible(d));
  d.update = true;
  EXPECT_TRUE(bar_fixer_card_visible(d));
  for (bool OpenDialogs::*f :
       {&OpenDialogs::merge, &OpenDialogs::crop, &OpenDialogs::score_map_job, &OpenDialogs::score_map_editor,
        &OpenDialogs::pdf_export, &OpenDialogs::musicxml_export, &OpenDialogs::lesson_recap,
        &OpenDialogs::recap_close_prompt, &OpenDialogs::preferences}) {
    OpenDialogs e;
    e.bar_fixer_tool = true;
    e.*f = true;
    EXPECT_FALSE(bar_fixer_card_visible(e));
  }
  OpenDialogs other_tool;
  EXPECT_FALSE(bar_fixer_card_visible(other_tool));
}

TEST(ModalRouter, MergeWindowSizes) {
  struct Case {
    float sw, sh, w, h, list;
  };
  for (const Case& c : {Case{1000, 800, 880, 660, 320}, Case{400, 400, 360, 300, 80}, Case{700, 600, 580, 470, 220}}) {
    MergeSizing m = merge_sizing(c.sw, c.sh);
    EXPECT_FLOAT_EQ(m.width, c.w) << c.sw;
    EXPECT_FLOAT_EQ(m.height, c.h) << c.sh;
    EXPECT_FLOAT_EQ(m.list_height, c.list) << c.sh;
    EXPECT_FLOAT_EQ(m.body_height, c.list - 34);
    EXPECT_FLOAT_EQ(m.thumb_height, 0.77f * (c.list - 34));
  }
}

TEST(ModalRouter, CropDialogShowsAtMostTheLastPage) {
  EXPECT_EQ(crop_page(6, 5), 4u);  // page 7 of 5 shows page 5
  EXPECT_EQ(crop_page(2, 5), 2u);
  EXPECT_EQ(crop_page(3, 0), 0u);
}

struct OpenRecorder {
  ModeKind mode = ModeKind::Room;
  std::vector<std::string> opened;
  int undo_cleared = 0;
  ModeKind mode_after_open = ModeKind::LocalDocument;
  OpenFilePorts ports() {
    return {[this](const std::filesystem::path& p) {
              opened.push_back(p.string());
              mode = mode_after_open;
            },
            [this] { return mode; }, [this] { ++undo_cleared; }};
  }
};

TEST(ModalRouter, InARoomTwoFilesLeaveOneQuestionNamingTheSecond) {
  OpenRecorder rec;
  std::optional<std::filesystem::path> pending = "/scores/first.pdf";
  EXPECT_TRUE(settle_pending_open(pending, OpenFileAnswer::None, rec.ports()));
  pending = "/scores/second.pdf";  // a later path replaces the earlier one
  EXPECT_TRUE(settle_pending_open(pending, OpenFileAnswer::None, rec.ports()));
  EXPECT_EQ(open_file_display_name(*pending), "second.pdf");
  EXPECT_EQ(open_file_question_text("second.pdf"),
            "Opening \u201csecond.pdf\u201d will leave this collaborative room. Your markings in the room are already "
            "saved with it.");
  EXPECT_FALSE(settle_pending_open(pending, OpenFileAnswer::StayInRoom, rec.ports()));
  EXPECT_FALSE(pending);
  EXPECT_TRUE(rec.opened.empty());
  EXPECT_EQ(rec.mode, ModeKind::Room);
}

TEST(ModalRouter, LeaveRoomAndOpenOpensWithEmptyUndo) {
  OpenRecorder rec;
  std::optional<std::filesystem::path> pending = "/scores/etude.pdf";
  EXPECT_FALSE(settle_pending_open(pending, OpenFileAnswer::LeaveAndOpen, rec.ports()));
  EXPECT_EQ(rec.opened, std::vector<std::string>{"/scores/etude.pdf"});
  EXPECT_EQ(rec.undo_cleared, 1);
}

TEST(ModalRouter, APathPendingAfterLeavingTheRoomOpensWithoutAQuestion) {
  struct Case {
    ModeKind mode, after;
    int undo_cleared;
  };
  for (const Case& c :
       {Case{ModeKind::Dashboard, ModeKind::LocalDocument, 1},
        Case{ModeKind::LocalDocument, ModeKind::LocalDocument, 1}, Case{ModeKind::Dashboard, ModeKind::Dashboard, 0}}) {
    OpenRecorder rec;
    rec.mode = c.mode;
    rec.mode_after_open = c.after;
    std::optional<std::filesystem::path> pending = "/scores/a.pdf";
    EXPECT_FALSE(settle_pending_open(pending, OpenFileAnswer::None, rec.ports()));
    EXPECT_EQ(rec.opened.size(), 1u);
    EXPECT_EQ(rec.undo_cleared, c.undo_cleared);
  }
}

TEST(ModalRouter, DisplayNameOfAPathWithoutLastComponentIsThePath) {
  EXPECT_EQ(open_file_display_name("/"), "/");
  EXPECT_EQ(open_file_display_name(std::string("/x/bad\xff.pdf")), "bad\xef\xbf\xbd.pdf");
}

TEST(ModalRouter, RoomWindowClosingRules) {
  const ScreenRect window{100, 100, 300, 400};
  const ScreenRect button{10, 500, 40, 530};
  struct Case {
    const char* what;
    RoomCloseInput in;
    bool closes;
  };
  auto at = [](float x, float y) { return std::optional<std::pair<float, float>>({x, y}); };
  const Case cases[] = {
      {"escape", {true, false, {}, window, button, false}, true},
      {"escape with a report dialog", {true, false, {}, window, button, true}, false},
      {"click outside", {false, true, at(600, 600), window, button, false}, true},
      {"click outside with a report dialog", {false, true, at(600, 600), window, button, true}, false},
      {"click inside", {false, true, at(200, 200), window, button, false}, false},
      {"click on the edge", {false, true, at(300, 400), window, button, false}, false},
      {"click on the room button", {false, true, at(20, 510), window, button, false}, false},
      {"click without a position", {false, true, {}, window, button, false}, false},
      {"pointer outside, no click", {false, false, at(600, 600), window, button, false}, false},
      {"no button known", {false, true, at(20, 510), window, {}, false}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(room_window_should_close(c.in), c.closes) << c.what;
}

struct RecordingOps final : RoomOperations {
  std::vector<std::string> calls;
  std::optional<std::string> token;
  std::optional<std::string> student_failure;
  void confirm_share_room(const room_action::CreateAndHost& a) override { calls.push_back("share " + a.room_name); }
  void invite_many(const std::string& code, const std::string& name, const room_action::Invite& a) override {
    calls.push_back("invite " + code + " " + name + " " + std::to_string(a.names.size()));
  }
  void revoke_invitation(const std::string& code, const std::string& id) override {
    calls.push_back("revoke " + code + " " + id);
  }
  void set_clipboard(const std::string& t) override { calls.push_back("clipboard " + t); }
  void toast(const std::string& t) override { calls.push_back("toast " + t); }
  void crown_presenter(const std::string& id, const std::string& name) override {
    calls.push_back("crown " + id + " " + name);
  }
  void stand_down_as_presenter() override { calls.push_back("stand down"); }
  std::optional<double> read_viewer_zoom_span() override {
    calls.push_back("zoom span");
    return 2.5;
  }
  void trigger_request_present() override { calls.push_back("request present"); }
  std::optional<std::string> session_token() override { return token; }
  std::optional<std::string> create_student_in_room(const std::string& t, const room_action::AddStudent& a) override {
    calls.push_back("student " + t + " " + a.name);
    return student_failure;
  }
  void open_lesson_recap(bool leave) override { calls.push_back(std::string("recap ") + (leave ? "leave" : "stay")); }
  void open_report_user(const std::string& u, const std::string& code) override {
    calls.push_back("report user " + u + " [" + code + "]");
  }
  void open_report_room(const std::string& r, const std::string& code) override {
    calls.push_back("report room " + r + " [" + code + "]");
  }
  void ask_to_block(const std::string& u) override { calls.push_back("block " + u); }
  void unblock_user(const std::string& u) override { calls.push_back("unblock " + u); }
};

RoomWindowState in_room() {
  RoomWindowState st;
  st.mode = ModeKind::Room;
  st.room_code = "abc123";
  st.room_name = "Quartet";
  st.room_window_open = true;
  st.present_requests = {{"u1", "Ann"}, {"u2", "Bo"}, {"u1", "Ann"}};
  return st;
}

TEST(ModalRouter, TheEighteenRoomActions) {
  struct Case {
    const char* what;
    RoomShareAction action;
    ModeKind mode;
    std::vector<std::string> calls;
    bool window_open;
  };
  using namespace room_action;
  const std::vector<Case> cases = {
      {"create", CreateAndHost{"Lesson", true, false, {}, {}}, ModeKind::LocalDocument, {"share Lesson"}, true},
      {"invite", Invite{{"a", "b"}, false}, ModeKind::Room, {"invite abc123 Quartet 2"}, true},
      {"invite outside a room", Invite{{"a"}, false}, ModeKind::LocalDocument, {}, true},
      {"revoke", RevokeInvitation{"i9"}, ModeKind::Room, {"revoke abc123 i9"}, true},
      {"revoke outside a room", RevokeInvitation{"i9"}, ModeKind::Dashboard, {}, true},
      {"copy code", CopyRoomCode{}, ModeKind::Room, {"clipboard abc123", "toast Room code copied to clipboard!"}, true},
      {"copy code outside a room", CopyRoomCode{}, ModeKind::LocalDocument, {}, true},
      {"make presenter", MakePresenter{"u7"}, ModeKind::Room, {"crown u7 u7"}, true},
      {"stop presenting", StopPresenting{}, ModeKind::Room, {"stand down"}, true},
      {"follow", ToggleFollow{}, ModeKind::Room, {"zoom span"}, true},
      {"accept", AcceptPresentRequest{"u1", "Ann"}, ModeKind::Room, {"crown u1 Ann"}, true},
      {"dismiss", DismissPresentRequest{1}, ModeKind::Room, {}, true},
      {"ask to present", AskToPresent{}, ModeKind::Room, {"request present"}, true},
      {"add student signed out", AddStudent{"Cy", "c@x"}, ModeKind::Room, {}, true},
      {"copy link", CopyLink{"https://l/1"}, ModeKind::Room, {"clipboard https://l/1"}, true},
      {"write recap", WriteRecap{}, ModeKind::Room, {"recap stay"}, false},
      {"report user", ReportUser{"Dee"}, ModeKind::Room, {"report user Dee [abc123]"}, true},
      {"report user outside", ReportUser{"Dee"}, ModeKind::LocalDocument, {"report user Dee []"}, true},
      {"report room", ReportRoom{"Quartet"}, ModeKind::Room, {"report room Quartet [abc123]"}, true},
      {"block", BlockUser{"Eve"}, ModeKind::Room, {"block Eve"}, true},
      {"unblock", UnblockUser{"Eve"}, ModeKind::Room, {"unblock Eve"}, true},
      {"close", Close{}, ModeKind::Room, {}, false},
  };
  std::set<std::size_t> kinds;
  for (const Case& c : cases) {
    RoomWindowState st = in_room();
    st.mode = c.mode;
    RecordingOps ops;
    apply_room_share_action(c.action, st, ops);
    EXPECT_EQ(ops.calls, c.calls) << c.what;
    EXPECT_EQ(st.room_window_open, c.window_open) << c.what;
    kinds.insert(c.action.index());
  }
  EXPECT_EQ(kinds.size(), std::variant_size_v<RoomShareAction>);
  EXPECT_EQ(kinds.size(), 18u);
}

TEST(ModalRouter, RoomActionEffectsOnTheState) {
  RecordingOps ops;
  RoomWindowState st = in_room();
  st.has_last_presenter_viewport = true;
  apply_room_share_action(room_action::ToggleFollow{}, st, ops);
  EXPECT_TRUE(st.following_presenter);
  EXPECT_EQ(st.followed_zoom_span, 2.5);
  EXPECT_FALSE(st.has_last_presenter_viewport);
  apply_room_share_action(room_action::ToggleFollow{}, st, ops);
  EXPECT_FALSE(st.following_presenter);

  apply_room_share_action(room_action::AcceptPresentRequest{"u1", "Ann"}, st, ops);
  ASSERT_EQ(st.present_requests.size(), 1u);
  EXPECT_EQ(st.present_requests[0].user_id, "u2");
  apply_room_share_action(room_action::DismissPresentRequest{5}, st, ops);
  EXPECT_EQ(st.present_requests.size(), 1u);
  apply_room_share_action(room_action::DismissPresentRequest{0}, st, ops);
  EXPECT_TRUE(st.present_requests.empty());

  apply_room_share_action(room_action::AddStudent{"Cy", "c@x"}, st, ops);
  EXPECT_EQ(st.add_student_error, "Sign in to add students.");
  ops.token = "tok";
  ops.student_failure = "That e-mail address is not valid.";
  apply_room_share_action(room_action::AddStudent{"Cy", "bad"}, st, ops);
  EXPECT_EQ(st.add_student_error, "That e-mail address is not valid.");
  EXPECT_EQ(ops.calls.back(), "student tok Cy");

  apply_room_share_action(room_action::CopyLink{"https://l/2"}, st, ops);
  EXPECT_EQ(st.message, "Link copied.");
}

TEST(ModalRouter, RoomWindowClosesOnAnOutsideClickButNotOnItsButton) {
  theme::testing::Harness h(theme::AppTheme::SonataGold, {1000, 800});
  RecordingOps ops;
  RoomWindowState st = in_room();
  RoomWindowFrame frame;
  frame.room_button = ScreenRect{10, 700, 40, 730};
  std::optional<RoomShareAction> next;
  RoomShareBody body = [&]() -> std::optional<RoomShareAction> {
    ImGui::Dummy(ImVec2(300, 200));
    auto a = next;
    next.reset();
    return a;
  };
  auto draw = [&] { render_room_window(st, ops, body, frame); };
  h.move({500, 400});
  h.frame(draw);
  h.frame(draw);  // an auto-sized window takes its size in its second frame
  ImGuiWindow* w = toolkit_testing::current_window("Room");
  ASSERT_NE(w, nullptr);
  using toolkit_testing::window_rect_of;
  // Bottom-left corner at the button's bottom-right corner, 12 right and 4 down.
  EXPECT_FLOAT_EQ(window_rect_of(*w).min.x, 52);
  EXPECT_FLOAT_EQ(window_rect_of(*w).max.y, 734);
  h.click({25, 715}, draw);
  EXPECT_TRUE(st.room_window_open);
  h.click({window_rect_of(*w).min.x + 5, window_rect_of(*w).min.y + 5}, draw);
  EXPECT_TRUE(st.room_window_open);
  frame.moderation_window_open = true;
  h.click({900, 100}, draw);
  h.tap(ImGuiKey_Escape, draw);
  EXPECT_TRUE(st.room_window_open);
  frame.moderation_window_open = false;
  next = room_action::CopyRoomCode{};
  h.frame(draw);
  EXPECT_EQ(ops.calls, (std::vector<std::string>{"clipboard abc123", "toast Room code copied to clipboard!"}));
  frame.fullscreen = true;
  h.click({900, 100}, draw);
  EXPECT_TRUE(st.room_window_open);  // hidden, still open
  frame.fullscreen = false;
  h.click({900, 100}, draw);
  EXPECT_FALSE(st.room_window_open);
}

TEST(ModalRouter, RoomWindowClosesOnEscape) {
  theme::testing::Harness h;
  RecordingOps ops;
  RoomWindowState st = in_room();
  auto draw = [&] { render_room_window(st, ops, [] { return std::optional<RoomShareAction>(); }, {}); };
  h.frame(draw);
  EXPECT_TRUE(st.room_window_open);
  h.tap(ImGuiKey_Escape, draw);
  EXPECT_FALSE(st.room_window_open);
}

}  // namespace
}  // namespace client::modal_router
