// Private comments in a room through the room server and two application objects: what the
// author keeps private is shown to the author and never reaches the server or the other
// participant, neither in the room's first state nor in any update, including the resync that
// follows a reconnection; it comes back when the room is joined again. Hosting a score: the
// joiner sees the host's score, the session token goes with the first message, a teacher's own
// room is hosted again. The guest lessons, presenting and a whole lesson are in
// app_rooms_lesson_test.cpp.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "client/src/app/app.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/collab_sync/app_rooms_support.hpp"
#include "tests/collab_sync/yjs_peer_output.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/run_tool.hpp"

using tests::support::RoomServer;
using namespace tests::app_rooms;
using namespace std::chrono_literals;

TEST(AppRoomsPrivateComments, NeverLeaveTheAuthorEvenThroughAReconnectionResync) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_TRUE(ann.open(copy_score(scores)));
  ann.comment("c-local-shared", "SHARED-LOCAL-NOTE", false);
  ann.comment("c-local-private", "PRIVATE-LOCAL-NOTE", true);
  ASSERT_EQ(ann.shown(), (std::map<std::string, bool>{{"c-local-private", true}, {"c-local-shared", false}}));

  ann.share("PRIVROOM01", "  ");
  const auto* room = std::get_if<client::app::mode::Room>(&ann.mode());
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(room->name, "Etude in D") << "a blank name names the room after the score";
  EXPECT_FALSE(ann.holds("c-local-private")) << "the room's document never holds the private comment";
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("PRIVROOM01").has_value(); }));
  bo.join("PRIVROOM01");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-local-shared"); }));

  ann.comment("c-room-private", "PRIVATE-ROOM-NOTE", true);
  ann.comment("c-room-shared", "SHARED-ROOM-NOTE", false);
  // A shared comment made private in the room leaves the room's document.
  ann.comment("c-turned", "TURNED-PRIVATE-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-room-shared") && bo.holds("c-turned"); }));
  ASSERT_TRUE(ann.edit_comment("c-turned", "TURNED-PRIVATE-NOTE, mine now", true));
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return !bo.holds("c-turned"); }));

  // Every connection drops; both come back and announce themselves with a resync.
  const auto before = std::make_pair(ann.connects(), bo.connects());
  server.drop_connections();
  ASSERT_TRUE(
      frames_until({&ann, &bo}, [&] { return ann.connects() > before.first && bo.connects() > before.second; }));
  ann.comment("c-after", "SHARED-AFTER-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-after"); }));

  const auto sent = everything_sent(server, "PRIVROOM01");
  EXPECT_GE(count_holding(sent, "SHARED-LOCAL-NOTE"), 2u) << "the search finds comment texts in what was sent";
  EXPECT_GE(count_holding(sent, "SHARED-AFTER-NOTE"), 1u);
  EXPECT_EQ(count_holding(sent, "PRIVATE-LOCAL-NOTE"), 0u);
  EXPECT_EQ(count_holding(sent, "PRIVATE-ROOM-NOTE"), 0u);
  EXPECT_EQ(count_holding(sent, "mine now"), 0u) << "the edit made after it turned private stays home";
  for (const char* id : {"c-local-private", "c-room-private", "c-turned"}) EXPECT_FALSE(bo.holds(id)) << id;
  EXPECT_EQ(bo.shown(),
            (std::map<std::string, bool>{{"c-after", false}, {"c-local-shared", false}, {"c-room-shared", false}}));
  EXPECT_EQ(ann.shown(), (std::map<std::string, bool>{{"c-after", false},
                                                      {"c-local-private", true},
                                                      {"c-local-shared", false},
                                                      {"c-room-private", true},
                                                      {"c-room-shared", false},
                                                      {"c-turned", true}}));

  // Leaving the room for the score: the private notes go back into the score's own marks.
  ann.leave();
  ASSERT_TRUE(std::holds_alternative<client::app::mode::LocalDocument>(ann.mode()));
  EXPECT_EQ(ann.comment_text("c-room-private"), "PRIVATE-ROOM-NOTE");
  EXPECT_EQ(ann.shown().at("c-room-private"), true);
}

TEST(AppRoomsPrivateComments, AJoinedRoomsPrivateCommentComesBackWhenTheRoomIsJoinedAgain) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_TRUE(ann.open(copy_score(scores)));
  ann.comment("c-ann", "ANN-SHARED", false);
  ann.share("PRIVROOM02", "Lesson");
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("PRIVROOM02").has_value(); }));
  bo.join("PRIVROOM02");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-ann"); }));
  bo.comment("c-bo-private", "BO-PRIVATE-NOTE", true);
  bo.comment("c-bo-shared", "BO-SHARED-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.holds("c-bo-shared"); }));
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-bo-shared"); }));
  const auto cached = bo.cached_comments("PRIVROOM02");
  ASSERT_TRUE(cached);
  EXPECT_EQ(*cached, 3u) << "the settings keep what bo sees, the private note included";

  bo.leave();
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Dashboard>(bo.mode()));
  // The program ends; started again on the same settings, bo joins the room again.
  auto kept = bo.settings;
  bo.holder.reset();
  Participant again("bo", server, kept);
  again.join("PRIVROOM02");
  EXPECT_TRUE(again.shown().empty()) << "a joined room starts from a fresh document";
  ASSERT_TRUE(
      frames_until({&ann, &again}, [&] { return again.holds("c-ann") && again.shown().count("c-bo-private"); }));
  EXPECT_EQ(again.shown(),
            (std::map<std::string, bool>{{"c-ann", false}, {"c-bo-private", true}, {"c-bo-shared", false}}));
  EXPECT_EQ(again.comment_text("c-bo-private"), std::nullopt);
  EXPECT_FALSE(ann.shown().count("c-bo-private"));
  EXPECT_EQ(count_holding(everything_sent(server, "PRIVROOM02"), "BO-PRIVATE-NOTE"), 0u);
  EXPECT_GE(count_holding(everything_sent(server, "PRIVROOM02"), "BO-SHARED-NOTE"), 1u);
}

// A score hosted from one window is the score the joined window shows; the joiner's own score,
// open when it joined, keeps its marks in its own file.
TEST(AppRoomsHosting, TheJoinedWindowShowsTheHostsScoreAndTheJoinersOwnScoreKeepsItsMarks) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores, own;
  const auto score = copy_score(scores);
  ASSERT_TRUE(ann.open(score));
  const auto bo_score = copy_score(own);
  ASSERT_TRUE(bo.open(bo_score));
  bo.comment("c-bo-own", "BO-OWN-SCORE-NOTE", false);
  ann.share("HOSTROOM01", "Duet");
  ASSERT_TRUE(ann.lists_hosted_room("HOSTROOM01", "Duet"));

  // The score travels with the room's first state, which a joiner gets once the host's is in.
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("HOSTROOM01").has_value(); }));
  bo.join("HOSTROOM01");
  const std::vector<std::uint8_t> etude = [&] {
    std::ifstream in(score, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }();
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.score_bytes() == etude; }))
      << "the room's score came with its state";
  // The room's first score is fitted: a page's width (a letter page's, while no size is known
  // yet) takes 80 % of the window's.
  ImGui::SetCurrentContext(harness().imgui());
  const float fitted = std::clamp(0.8f * ImGui::GetIO().DisplaySize.x / 612.0f, 0.25f, 5.0f);
  EXPECT_NE(fitted, 1.0f);
  EXPECT_FLOAT_EQ(bo.app->document->zoom_factor, fitted);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] {
    auto* r = std::get_if<client::app::mode::Room>(&bo.mode());
    return r && r->name == std::optional<std::string>("Duet");
  }));
  EXPECT_FALSE(bo.holds("c-bo-own")) << "the joiner's own marks are not uploaded";
  bo.comment("c-bo-room", "BO-ROOM-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.holds("c-bo-room"); }));
  bo.leave();
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Dashboard>(bo.mode()));
  for (int i = 0; i < 3; ++i) bo.frame();
  // The joiner's score, opened again, holds its own mark and none of the room's.
  ASSERT_TRUE(bo.open(bo_score));
  EXPECT_TRUE(bo.holds("c-bo-own"));
  EXPECT_FALSE(bo.holds("c-bo-room"));
}

// Pages the host puts before the first page move the guest's page with its music: in the frame
// the shifted marks arrive, the guest's current page goes down by the number of pages and its
// view goes there, once for each insertion. The same record coming back with later updates
// moves nobody, and the host does not apply its own shift. (Where the page goes afterwards is
// the room's view following, which brings the guest back to the host's page here.)
TEST(AppRoomsHosting, PagesPutBeforeTheFirstMoveTheOthersPagesOnceWithTheirMusic) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_TRUE(ann.open(copy_score(scores, "score-20.pdf")));
  ann.comment("c-first", "ON-THE-FIRST-PAGE", false);
  ann.share("SHIFTROOM1", "Shifts");
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("SHIFTROOM1").has_value(); }));
  bo.join("SHIFTROOM1");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-first") && !bo.visible_pages().empty(); }));
  const auto settle = [&] {
    for (int i = 0; i < 20; ++i) {
      ann.frame();
      bo.frame();
    }
  };
  settle();
  ASSERT_EQ(bo.current_page(), 0u);

  ann.pages_on_top(2);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.comment_page("c-first") == std::optional<std::uint16_t>(2); }));
  EXPECT_EQ(bo.current_page(), 2u) << "the page moved with the marks";
  bo.frame();
  const auto shown = bo.visible_pages();
  EXPECT_NE(std::find(shown.begin(), shown.end(), std::size_t{2}), shown.end()) << "and the view went there";

  // Later updates carry the same record both ways: nobody moves for it again.
  settle();
  const std::size_t guest_page = bo.current_page(), host_page = ann.current_page();
  ann.comment("c-ann", "ANN-AFTER-THE-SHIFT", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-ann"); }));
  EXPECT_EQ(bo.current_page(), guest_page);
  bo.comment("c-bo", "BO-AFTER-THE-SHIFT", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.holds("c-bo"); }));
  EXPECT_EQ(ann.current_page(), host_page) << "the host's own shift is not applied to it";

  // A second insertion moves the guest once more.
  settle();
  const std::size_t before = bo.current_page();
  ann.pages_on_top(1);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.comment_page("c-first") == std::optional<std::uint16_t>(3); }));
  EXPECT_EQ(bo.current_page(), before + 1);
}

// A room hosted from a score counts its shifts afresh: pages put on top of another score opened
// before do not hide the room's first shift, which moves the host's page too.
TEST(AppRoomsHosting, AHostedRoomCountsItsShiftsAfreshFromTheScoresOwn) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir earlier, scores;
  ASSERT_TRUE(ann.open(copy_score(earlier, "score-20.pdf")));
  ann.pages_on_top(1);
  ASSERT_TRUE(ann.open(copy_score(scores, "score-20.pdf")));
  ann.comment("c-first", "ON-THE-FIRST-PAGE", false);
  ann.share("SHIFTROOM2", "Shifts");
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("SHIFTROOM2").has_value(); }));
  bo.join("SHIFTROOM2");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-first") && !ann.visible_pages().empty(); }));
  for (int i = 0; i < 20; ++i) {
    ann.frame();
    bo.frame();
  }
  ASSERT_EQ(ann.current_page(), 0u);

  bo.pages_on_top(2);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.comment_page("c-first") == std::optional<std::uint16_t>(2); }));
  EXPECT_EQ(ann.current_page(), 2u);
}

// A teacher coming back to a room of their own through a join (the start page, the roster's
// Resume Lesson) hosts it again: the score comes from the room, a lesson begins with the join,
// and leaving with a mark made since then asks first whether to send the recap.
TEST(AppRoomsHosting, ComingBackToOnesOwnRoomHostsItAgainAndStartsALesson) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  const auto score = copy_score(scores);
  ASSERT_TRUE(ann.open(score));
  ann.share("BACKROOM01", "Lessons");
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("BACKROOM01").has_value(); }));
  ann.leave();
  for (int i = 0; i < 3; ++i) ann.frame();
  ann.signed_in_with("tok-ann");
  ann.join("BACKROOM01");
  const auto* r = std::get_if<client::app::mode::Room>(&ann.mode());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->hosted) << "the history says ann hosts this room";
  ASSERT_TRUE(ann.lesson_started());
  const std::vector<std::uint8_t> etude = [&] {
    std::ifstream in(score, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }();
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.score_bytes() == etude; }))
      << "the host's score comes with the room's state";
  // A joiner who never hosted it does not host it.
  bo.join("BACKROOM01");
  const auto* br = std::get_if<client::app::mode::Room>(&bo.mode());
  ASSERT_TRUE(br);
  EXPECT_FALSE(br->hosted);
  EXPECT_FALSE(bo.lesson_started());

  ann.comment_now("Bar 12: lighter");
  ann.frame();
  ann.close_room();
  EXPECT_TRUE(ann.recap_offered()) << "a lesson with a mark offers the recap";
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Room>(ann.mode()));
  ann.answer_recap_prompt(false);
  EXPECT_FALSE(std::holds_alternative<client::app::mode::Room>(ann.mode()));
}

// The same through a yjs peer under node: joining after the host's reconnection, it holds the
// shared comments and none of the private ones, and ours shows what it wrote.
TEST(AppRoomsPrivateComments, AYjsPeerJoiningAfterAReconnectionHoldsNoPrivateComment) {
  ASSERT_TRUE(test_support::require_tool("node"));
  RoomServer server;
  Participant ann("ann", server);
  TempDir scores;
  ASSERT_TRUE(ann.open(copy_score(scores)));
  ann.comment("c-before", "SHARED-BEFORE", false);
  ann.comment("p-before", "PRIVATE-BEFORE", true);
  ann.share("YJSROOM001", "Peer");
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.connects() == 1; }));
  ann.comment("p-during", "PRIVATE-DURING", true);
  server.drop_connections();
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.connects() == 2; }));
  ann.comment("c-after", "SHARED-AFTER", false);
  for (int i = 0; i < 5; ++i) ann.frame();

  const std::string theirs = peer_comment_hex("c-yan", "yan", "From yjs", 1766000000000);
  test_support::ToolResult result;
  std::thread peer([&] {
    result = test_support::run_tool(
        {"node", TESSALINE_SOURCE_DIR "/tests/collab_sync/rooms_yjs_peer.js", server.url(), "YJSROOM001", "yan",
         "c-after", "c-yan", theirs},
        {.env = {"TESSALINE_NODE_MODULES=" TESSALINE_NODE_MODULES}});
  });
  const bool arrived = frames_until({&ann}, [&] { return ann.holds("c-yan"); });
  peer.join();
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(arrived);
  EXPECT_EQ(::tests::yjs_peer::printed_comments(result.out), (std::vector<std::string>{"c-after", "c-before", "c-yan"}));
  EXPECT_EQ(ann.shown(),
            (std::map<std::string, bool>{
                {"c-after", false}, {"c-before", false}, {"c-yan", false}, {"p-before", true}, {"p-during", true}}));
}

// The session token goes with the room's first message, hosting and joining alike, and is not
// written to the program's output; without a session the first message carries none. Every join
// names its room and this client's version.
TEST(AppRoomsHosting, TheFirstMessageCarriesTheSessionTokenAndNothingPrintsIt) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server), cy("cy", server);
  TempDir scores;
  ASSERT_TRUE(ann.open(copy_score(scores)));
  ann.signed_in_with("tok-ann-7f3a91");
  bo.signed_in_with("tok-bo-c20d55");
  ASSERT_TRUE(ann.has_session_token());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  ann.share("TOKENROOM1", "Trio");
  const bool host_in = frames_until({&ann}, [&] { return server.document("TOKENROOM1").has_value(); });
  bo.join("TOKENROOM1");
  cy.join("TOKENROOM1");
  const bool joined = frames_until({&ann, &bo, &cy}, [&] { return joins(server).size() >= 2; });
  const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(host_in);
  ASSERT_TRUE(joined);

  const std::optional<std::optional<std::string>> host_token = first_state_token(server);
  ASSERT_TRUE(host_token.has_value()) << "the host's first message reached the server";
  EXPECT_EQ(*host_token, std::optional<std::string>("tok-ann-7f3a91"));
  std::map<std::optional<std::string>, int> tokens;
  for (const shared::room_messages::JoinRoom& j : joins(server)) {
    ++tokens[j.auth_token];
    EXPECT_EQ(j.room_code, "TOKENROOM1");
    EXPECT_EQ(j.client_version, std::optional<std::string>("0.1.87")) << "signed in or not";
  }
  EXPECT_EQ(tokens[std::optional<std::string>("tok-bo-c20d55")], 1) << "the signed-in joiner sends its token";
  EXPECT_EQ(tokens[std::nullopt], 1) << "a joiner without a session sends none";
  for (const char* secret : {"tok-ann-7f3a91", "tok-bo-c20d55"})
    EXPECT_EQ(out.find(secret), std::string::npos) << secret << " was printed";
}

// A join that reaches the server before the host's first state gets a room with no score; once the
// host's state is in, the joiner asks again and shows the host's score.
TEST(AppRoomsHosting, AJoinerThatArrivedBeforeTheHostGetsTheScoreOnceTheHostIsIn) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  const auto score = copy_score(scores);
  ASSERT_TRUE(ann.open(score));
  bo.join("EARLYROOM1");
  // The joiner is in the room, which has no score yet.
  ASSERT_TRUE(frames_until({&bo}, [&] { return bo.joined_without_score(); }));
  EXPECT_FALSE(bo.score_bytes().has_value());
  ASSERT_FALSE(took_first_state(server)) << "the host's state is not on the server yet";

  ann.share("EARLYROOM1", "Early");
  ann.comment("c-ann", "ANN-ROOM-NOTE", false);
  const std::vector<std::uint8_t> etude = [&] {
    std::ifstream in(score, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }();
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.score_bytes() == etude; }))
      << "the joiner asked again once the host's state was in";
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-ann"); }));
  EXPECT_LE(bo.score_asks(), 3);
  EXPECT_GE(bo.score_asks(), 1);
  // The joiner's marks still reach the host after the second join.
  bo.comment("c-bo", "BO-ROOM-NOTE", false);
  EXPECT_TRUE(frames_until({&ann, &bo}, [&] { return ann.holds("c-bo"); }));
}
