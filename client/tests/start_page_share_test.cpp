// The room-share window in the headless harness: composing a share keeps the picks until the
// server answers, live invitations, the people listed, presenter requests, reporting the room
// under its real owner, and the student join-link form.
#include <gtest/gtest.h>

#include <algorithm>

#include "imgui.h"

#include "client/src/start_page/room_share.hpp"
#include "client/src/start_page/room_share_heading.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::start_page {
namespace {

namespace sa = rooms::share::action;

// Turns a layout rectangle into the point that the harness clicks.
ImVec2 centre(const theme::Rect& r) { return {r.center().x, r.center().y}; }

// Everything one share window needs across frames. The state lives here between frames, the layout
// tells where things were drawn, and got holds the last action.
struct Window {
  RoomShareView view;
  RoomShareState state;
  RoomShareLayout layout;
  std::optional<RoomShareAction> got;
  QrTextures* qr = nullptr;
  // The returned function captures this, so the Window must stay in place and alive for as long as
  // the body is used.
  std::function<void()> body() {
    return [this] {
      // A fresh optional for each frame: got changes only when an action comes out. It therefore
      // survives quiet frames, and a test must reset it before checking that nothing more is sent.
      std::optional<RoomShareAction> a;
      render_room_share_into(a, view, state, qr, &layout);
      if (a) got = a;
    };
  }
  // Compares whole texts, not parts of them, so an expected sentence must match to the last
  // character.
  bool has_text(std::string_view s) const {
    return std::find(layout.texts.begin(), layout.texts.end(), s) != layout.texts.end();
  }
};

// Typed names and ticked collaborators are merged into one request, and the form is cleared only
// by answered(), according to what the server managed to do.
TEST(RoomShare, ShareKeepsThePicksUntilTheServerAnswers) {
  theme::testing::Harness h;
  Window w;
  w.view.can_invite = true;
  w.view.recent_collaborators = {"Zoe"};
  w.state.room_name = "  Quartet ";
  w.state.invite_text = "@Anna, leo";
  // leo is typed in both fields. Editing wins: he is sent once, in invite_edit, and left out of
  // invite_view.
  w.state.read_only_text = "leo, mia";
  auto body = w.body();
  h.frame(body);
  // Names are shown as they will be sent, without the @ and in lower case, and leo appears once.
  EXPECT_TRUE(w.has_text("anna, leo, mia will be invited when you share."));
  h.click(centre(w.layout.collaborator_ticks.at("Zoe")), body);
  // The pick keeps the spelling the view gave; it is lower-cased only when the request is built.
  EXPECT_EQ(w.state.picked_collaborators, std::set<std::string>{"Zoe"});
  h.click(centre(w.layout.share), body);
  ASSERT_TRUE(w.got);
  ASSERT_TRUE(std::holds_alternative<sa::Confirm>(*w.got));
  // Refers into w.got, so it must not be used after the reset below.
  const auto& c = std::get<sa::Confirm>(*w.got);
  EXPECT_EQ(c.room_name, "Quartet");
  // Typed names come first, then the ticked collaborator.
  EXPECT_EQ(c.invite_edit, (std::vector<std::string>{"anna", "leo", "zoe"}));
  EXPECT_EQ(c.invite_view, std::vector<std::string>{"mia"});
  // Still typed while the server works; a second click sends nothing more.
  EXPECT_EQ(w.state.invite_text, "@Anna, leo");
  // Set by the first click and cleared by answered(); while it is set, a click on share yields no
  // action.
  EXPECT_TRUE(w.state.awaiting_answer);
  w.got.reset();
  h.click(centre(w.layout.share), body);
  EXPECT_FALSE(w.got);

  // A partial failure keeps the names that failed, for a retry.
  w.state.answered(3, {{"mia", "no such user"}});
  EXPECT_FALSE(w.state.awaiting_answer);
  // Four names were sent and three succeeded. The edit field and the ticks empty, while mia stays
  // in the view-only field she was typed in.
  EXPECT_EQ(w.state.invite_text, "");
  EXPECT_EQ(w.state.read_only_text, "mia");
  EXPECT_TRUE(w.state.picked_collaborators.empty());
  EXPECT_EQ(w.state.message, std::optional<std::string>("Invited 3 people, but not mia."));
  EXPECT_TRUE(w.state.message_is_error);
  // A request that failed outright keeps everything.
  w.state.invite_text = "anna";
  // The third argument reports a failure of the whole request, so the typed text is not touched.
  w.state.answered(0, {}, std::string("Could not reach the server."));
  EXPECT_EQ(w.state.invite_text, "anna");
  EXPECT_TRUE(w.state.message_is_error);
  w.state.answered(1, {});
  EXPECT_EQ(w.state.invite_text, "");
  // A full success also clears mia, left over from the partial failure.
  EXPECT_EQ(w.state.read_only_text, "");
  EXPECT_EQ(w.state.message, std::optional<std::string>("Invited 1 person."));
}

// In a live room the same fields send InviteMore instead of Confirm, and the button's label counts
// the names typed.
TEST(RoomShare, LiveInvitesWithCountedLabel) {
  theme::testing::Harness h;
  Window w;
  w.view.live = true;
  w.view.room_code = "KHDZ";
  w.view.can_invite = true;
  w.view.local_name = "anna";
  auto body = w.body();
  h.frame(body);
  EXPECT_TRUE(w.has_text("Send invite"));
  h.click(centre(w.layout.send_invites), body);
  EXPECT_FALSE(w.got);  // nothing typed: shown, but disabled
  w.state.invite_text = "leo";
  h.frame(body);
  EXPECT_TRUE(w.has_text("Send invite"));  // one name
  // A space separates names just as a comma does, which makes two.
  w.state.invite_text = "leo mia";
  h.frame(body);
  EXPECT_TRUE(w.has_text("Send 2 invites"));
  w.state.invite_text = "leo mia";
  h.click(centre(w.layout.send_invites), body);
  ASSERT_TRUE(w.got);
  ASSERT_TRUE(std::holds_alternative<sa::InviteMore>(*w.got));
  EXPECT_EQ(std::get<sa::InviteMore>(*w.got).invite_edit, (std::vector<std::string>{"leo", "mia"}));
  // As when sharing, the text stays until the server has answered.
  EXPECT_EQ(w.state.invite_text, "leo mia");
  w.state.answered(2, {});
  EXPECT_EQ(w.state.invite_text, "");
}

// The set-up form says who may join, and a blank room name keeps "Share room" from sharing.
TEST(RoomShare, TheSetUpFormSaysWhoMayJoinAndNeedsAName) {
  theme::testing::Harness h;
  // One row for each kind of access: no code, a code that allows editing, a code for viewing only.
  // The editing choice appears only when there is a code.
  struct Case {
    bool shared, read_only;
    const char* says;
    bool offers_editing;
  };
  const Case cases[] = {
      {false, false, "No code. Only people you invite can join.", false},
      {true, false, "Anyone with the code can join, and can annotate the score.", true},
      {true, true, "Anyone with the code can join, and can only view.", true},
  };
  for (const Case& c : cases) {
    // A new window for each case, so no state carries over from the one before.
    Window w;
    w.state.room_name = "Quartet";
    w.state.shared_with_code = c.shared;
    w.state.read_only_code = c.read_only;
    auto body = w.body();
    h.frame(body);
    EXPECT_TRUE(w.has_text(c.says)) << c.says;
    EXPECT_EQ(w.has_text("Allow editing"), c.offers_editing) << c.says;
    EXPECT_TRUE(w.has_text("Shared with code"));
    EXPECT_TRUE(w.has_text("Share room"));
    EXPECT_FALSE(w.has_text("Give the room a name so invitations can say what it is."));
  }
  Window w;
  // Spaces alone count as no name: the hint appears and the click yields no action.
  w.state.room_name = "   ";
  auto body = w.body();
  h.frame(body);
  EXPECT_TRUE(w.has_text("Give the room a name so invitations can say what it is."));
  h.click(centre(w.layout.share), body);
  EXPECT_FALSE(w.got);
  // Signed out, the owner is told how to invite by name.
  EXPECT_TRUE(w.has_text("Sign in to invite people by name."));
}

// These functions build their texts from the view alone, so no harness or frame is needed.
TEST(RoomShare, TheHeadingNamesTheRoomAndWhoIsSignedIn) {
  RoomShareView compose;
  EXPECT_EQ(window_title(compose), (RoomShareTitle{std::nullopt, "Share this score"}));
  EXPECT_EQ(room_identity(compose), std::nullopt);
  RoomShareView live;
  live.live = true;
  live.room_code = "KHDZ-42";
  // Compared with the code regardless of case and hyphen, "khdz42" equals "KHDZ-42". The name adds
  // nothing, so the general title stays.
  live.display_name = "khdz42";  // only the code again
  EXPECT_EQ(window_title(live), (RoomShareTitle{std::nullopt, "Co-op Session"}));
  live.display_name = "  Quartet ";
  // A real name becomes the main title, trimmed, and the general one moves to the optional first
  // part.
  EXPECT_EQ(window_title(live), (RoomShareTitle{std::string("Co-op Session"), "Quartet"}));
  // The account's name, else the settings' name, else nothing.
  live.local_name = " anna ";
  EXPECT_EQ(room_identity(live), std::optional<std::string>("Signed in as anna"));
  live.user_name = "  ";
  // A username of only spaces counts as missing, so the settings' name is still used.
  EXPECT_EQ(room_identity(live), std::optional<std::string>("Signed in as anna"));
  live.user_name = "anna.k";
  EXPECT_EQ(room_identity(live), std::optional<std::string>("Signed in as anna.k"));
  live.user_name.reset();
  live.local_name = "";
  EXPECT_EQ(room_identity(live), std::nullopt);
  live.owner_name = " Ms Ruiz ";
  EXPECT_EQ(room_owner_line(live), std::optional<std::string>("Room owner: Ms Ruiz (you)"));
  live.is_owner = false;
  EXPECT_EQ(room_owner_line(live), std::optional<std::string>("Room owner: Ms Ruiz"));
  live.owner_name = " ";
  // A blank owner name gives no line at all rather than a label with nothing after it.
  EXPECT_EQ(room_owner_line(live), std::nullopt);
  EXPECT_EQ(invite_line({1, "zoe", "pending"}), "zoe \u2014 invited");
  EXPECT_EQ(invite_line({2, "kim", "accepted"}), "kim joined");
  EXPECT_EQ(invite_line({3, "lou", "declined"}), "lou declined");
  // The status is matched with its case: "Accepted" is not "accepted" and falls back to the
  // wording for an open invitation.
  EXPECT_EQ(invite_line({4, "max", "Accepted"}), "max \u2014 invited");
}

// "Request to Present" is offered to anyone but the presenter, who is this user under the
// settings' name or under the account's username.
TEST(RoomShare, RequestToPresentIsNotOfferedToThePresenterUnderEitherName) {
  struct Case {
    const char* presenter;
    bool offered;
  };
  // Leo is someone else; "anna" is this user's settings name and "anna.k" the account's username.
  for (const Case c : {Case{"Leo", true}, Case{"anna", false}, Case{"anna.k", false}}) {
    SCOPED_TRACE(c.presenter);
    theme::testing::Harness h;
    Window w;
    w.view.live = true;
    w.view.room_code = "KHDZ";
    w.view.is_owner = false;
    w.view.local_name = "anna";
    w.view.user_name = "anna.k";
    w.view.presenter = c.presenter;
    w.view.connected = {"Leo", "anna.k"};
    auto body = w.body();
    h.frame(body);
    EXPECT_EQ(w.has_text("Request to Present"), c.offered);
  }
}

// Five connected names make three rows, because names are compared trimmed and without case: "leo
// " joins "Leo", and "ANNA" and "anna" are one person.
TEST(RoomShare, PeopleListedOnceWithTheirButtons) {
  theme::testing::Harness h;
  Window w;
  w.view.live = true;
  w.view.room_code = "KHDZ";
  w.view.is_owner = false;
  w.view.owner_name = "Ms Ruiz";
  w.view.local_name = "anna";
  w.view.presenter = "Leo";
  w.view.connected = {"Leo", "leo ", "ANNA", "anna", "Mia"};
  // Spelled differently from the connected "Mia", yet it must mark her row as blocked.
  w.view.blocked = {"mia"};
  auto body = w.body();
  h.frame(body);
  ASSERT_EQ(w.layout.rows.size(), 3u);
  EXPECT_EQ(w.layout.rows[0].name, "Leo");
  // The user's own row reads "anna", although "ANNA" came first in the list.
  EXPECT_EQ(w.layout.rows[1].name, "anna");
  EXPECT_TRUE(w.has_text("👑 Presenter"));
  EXPECT_TRUE(w.has_text("(You)"));
  EXPECT_EQ(w.layout.code_qr, std::nullopt);  // not the owner: no code block
  // Row 2 is Mia. As she is already blocked, her block button yields Unblock, with the name as the
  // row spells it.
  h.click(centre(w.layout.rows[2].block), body);
  ASSERT_TRUE(w.got);
  ASSERT_TRUE(std::holds_alternative<sa::Unblock>(*w.got));
  EXPECT_EQ(std::get<sa::Unblock>(*w.got).name, "Mia");
  w.got.reset();
  h.click(centre(w.layout.report_room), body);
  ASSERT_TRUE(w.got);
  ASSERT_TRUE(std::holds_alternative<sa::ReportRoom>(*w.got));
  // The report carries the room's owner, not Leo, who is only presenting.
  EXPECT_EQ(std::get<sa::ReportRoom>(*w.got).owner, std::optional<std::string>("Ms Ruiz"));
  w.got.reset();
  h.click(centre(w.layout.request_present), body);
  ASSERT_TRUE(w.got);
  EXPECT_TRUE(std::holds_alternative<sa::RequestToPresent>(*w.got));
}

TEST(RoomShare, AloneInTheRoom) {
  theme::testing::Harness h;
  Window w;
  w.view.live = true;
  w.view.is_owner = false;
  auto body = w.body();
  h.frame(body);
  EXPECT_TRUE(w.has_text("No other users connected."));
  // With neither a room code nor an owner name set here, the report button is not laid out and its
  // rectangle stays empty.
  EXPECT_EQ(w.layout.report_room.width(), 0);
}

TEST(RoomShare, OwnerSeesRequestsInvitesAndTheCodeQr) {
  theme::testing::Harness h;
  // Declared before the store that keeps a reference to it, so it is destroyed after the store.
  std::vector<std::string> uploaded;
  // Every code's texture is number 5; none is handed back while the test draws.
  struct Store final : QrTextureStore {
    std::vector<std::string>& uploaded;
    explicit Store(std::vector<std::string>& u) : uploaded(u) {}
    std::uint64_t upload(const std::string& name, const QrImage&) const override {
      uploaded.push_back(name);
      return 5;
    }
    void release(std::uint64_t) const override {}
  };
  QrTextures qr(std::make_shared<const Store>(uploaded));
  Window w;
  w.qr = &qr;
  w.view.live = true;
  w.view.room_code = "KHDZ";
  w.view.shared_with_code = true;
  w.view.can_invite = true;
  w.view.local_name = "anna";
  w.view.connected = {"leo"};
  w.view.presenter_requests = {{"u1", "leo"}, {"u2", "mia"}};
  w.view.sent_invites = {{1, "zoe", "pending"}, {2, "kim", "accepted"}};
  auto body = w.body();
  h.frame(body);
  EXPECT_TRUE(w.layout.code_qr);
  // One frame uploads one texture, named after the room code.
  EXPECT_EQ(uploaded, std::vector<std::string>{"room-qr-KHDZ"});
  ASSERT_EQ(w.layout.deny.size(), 2u);
  h.click(centre(w.layout.deny[1]), body);
  ASSERT_TRUE(w.got);
  ASSERT_TRUE(std::holds_alternative<sa::DismissRequest>(*w.got));
  // The action carries a zero-based place in presenter_requests, so mia's, the second, is 1.
  EXPECT_EQ(std::get<sa::DismissRequest>(*w.got).position, 1u);
  EXPECT_TRUE(w.has_text("zoe \u2014 invited"));
  EXPECT_TRUE(w.has_text("kim joined"));
  EXPECT_TRUE(w.has_text("Room code"));
  EXPECT_TRUE(w.has_text("Scan to join from a phone"));
  // Of the two invitations only zoe's pending one can be revoked; kim has already joined. Button 0
  // therefore stands for id 1.
  ASSERT_EQ(w.layout.revoke.size(), 1u);
  w.got.reset();
  h.click(centre(w.layout.revoke[0]), body);
  ASSERT_TRUE(w.got);
  ASSERT_TRUE(std::holds_alternative<sa::Revoke>(*w.got));
  EXPECT_EQ(std::get<sa::Revoke>(*w.got).id, 1);
  w.got.reset();
  h.click(centre(w.layout.rows[0].set_presenter), body);
  ASSERT_TRUE(w.got);
  ASSERT_TRUE(std::holds_alternative<sa::SetPresenter>(*w.got));
  EXPECT_EQ(std::get<sa::SetPresenter>(*w.got).name, "leo");
}

// Walks the form through its stages: opened, refused without a name, sent, showing the link,
// started again and cancelled.
TEST(RoomShare, StudentFormSendsTrimmedTextsAndShowsTheLink) {
  theme::testing::Harness h;
  Window w;
  w.view.live = true;
  w.view.room_code = "KHDZ";
  w.view.local_name = "anna";
  auto body = w.body();
  h.frame(body);
  h.click(centre(w.layout.open_student_form), body);
  EXPECT_TRUE(w.state.student_form_open);
  h.click(centre(w.layout.create_student), body);
  EXPECT_FALSE(w.got);  // no name yet
  // Both texts are padded with spaces, which must be gone from the action.
  w.state.student_name = "  Leo ";
  w.state.lesson_notes = " Piano ";
  h.click(centre(w.layout.create_student), body);
  ASSERT_TRUE(w.got);
  ASSERT_TRUE(std::holds_alternative<sa::AddStudent>(*w.got));
  EXPECT_EQ(std::get<sa::AddStudent>(*w.got).name, "Leo");
  EXPECT_EQ(std::get<sa::AddStudent>(*w.got).note, "Piano");
  w.got.reset();
  // Set by hand in place of a server answer. The frame after it lays out the copy button before
  // the click asks for its position.
  w.state.created_link = "https://tessaline.app/join/leo-1";
  h.frame(body);
  h.click(centre(w.layout.copy_link), body);
  ASSERT_TRUE(w.got);
  ASSERT_TRUE(std::holds_alternative<sa::CopyLink>(*w.got));
  EXPECT_EQ(std::get<sa::CopyLink>(*w.got).link, "https://tessaline.app/join/leo-1");
  h.click(centre(w.layout.create_another), body);
  // Starting another student drops the old link but leaves the form open.
  EXPECT_FALSE(w.state.created_link);
  EXPECT_TRUE(w.state.student_form_open);
  w.state.student_error = "Sign in to add students.";
  h.frame(body);
  h.click(centre(w.layout.cancel_student), body);
  EXPECT_FALSE(w.state.student_form_open);
  // Cancelling also removes the error, so it does not greet the user when the form is next opened.
  EXPECT_FALSE(w.state.student_error);
}

// Kim is both a recent collaborator and a workshop participant; once picked in the workshop, she
// must not be picked a second time as a collaborator.
TEST(RoomShare, WorkshopPicksCoverCollaborators) {
  theme::testing::Harness h;
  Window w;
  w.view.can_invite = true;
  w.view.recent_collaborators = {"Kim"};
  api::HostingWorkshop ws;
  ws.id = "w1";
  ws.title = "Strings";
  ws.participants = {{"u1", "Kim", std::nullopt}, {"u2", "Lou", std::nullopt}};
  w.state.workshops = {ws};
  // An error does not hide the list: the message and the workshop's chips are drawn in the same
  // frame.
  w.state.workshops_error = "hosting workshops: 401";
  auto body = w.body();
  h.frame(body);
  EXPECT_TRUE(w.has_text("hosting workshops: 401"));
  EXPECT_TRUE(w.has_text("Pick students, or tick to invite all 2"));
  // Chips are found by the lower-cased key, while the collaborator ticks below use the name as
  // written, "Kim".
  h.click(centre(w.layout.workshop_chips.at("kim")), body);
  // Drawn once more so that the texts show the state after the pick.
  h.frame(body);
  EXPECT_TRUE(w.has_text("1 of 2 selected"));
  // A workshop pick counts as a view-only invitation.
  EXPECT_EQ(w.state.pending_read_only_invitees(), std::vector<std::string>{"kim"});
  // Kim is now covered: the tick cannot be taken off through the collaborator row.
  h.click(centre(w.layout.collaborator_ticks.at("Kim")), body);
  // The click added no pick of its own, so Kim remains invited through the workshop alone.
  EXPECT_TRUE(w.state.picked_collaborators.empty());
}

}  // namespace
}  // namespace client::start_page
