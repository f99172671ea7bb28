// Private comments in a room through the room server and two application objects: what the
// author keeps private is shown to the author and never reaches the server or the other
// participant, neither in the room's first state nor in any update, including the resync that
// follows a reconnection; it comes back when the room is joined again. Hosting a score: the
// joiner sees the host's score, the session token goes with the first message, a teacher's own
// room is hosted again. The guest lessons, presenting and a whole lesson are in
// app_rooms_lesson_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/src/uuid.hpp"
#include "client/src/app/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "tests/collab_sync/app_rooms_support.hpp"
#include "tests/collab_sync/yjs_peer_output.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/run_tool.hpp"

namespace rm = shared::room_messages;
namespace cm = client::rooms::comments;
using tests::support::RoomServer;
using namespace tests::app_rooms;
using namespace std::chrono_literals;

TEST(AppRoomsPrivateComments, NeverLeaveTheAuthorEvenThroughAReconnectionResync) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  ann.comment("c-local-shared", "SHARED-LOCAL-NOTE", false);
  ann.comment("c-local-private", "PRIVATE-LOCAL-NOTE", true);
  ASSERT_EQ(ann.shown(), (std::map<std::string, bool>{{"c-local-private", true}, {"c-local-shared", false}}));

  client::app::room_share::share_room_with_code(*ann.app, "PRIVROOM01", "  ");
  const auto* room = std::get_if<client::app::mode::Room>(&ann.app->mode);
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(room->name, "Etude in D") << "a blank name names the room after the score";
  EXPECT_FALSE(ann.holds("c-local-private")) << "the room's document never holds the private comment";
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("PRIVROOM01").has_value(); }));
  bo.app->start_join("PRIVROOM01");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-local-shared"); }));

  ann.comment("c-room-private", "PRIVATE-ROOM-NOTE", true);
  ann.comment("c-room-shared", "SHARED-ROOM-NOTE", false);
  // A shared comment made private in the room leaves the room's document.
  ann.comment("c-turned", "TURNED-PRIVATE-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-room-shared") && bo.holds("c-turned"); }));
  ASSERT_TRUE(client::app::rooms::edit_comment(*ann.app, "c-turned", "TURNED-PRIVATE-NOTE, mine now", true));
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
  ann.app->leave_room();
  ASSERT_TRUE(std::holds_alternative<client::app::mode::LocalDocument>(ann.app->mode));
  EXPECT_EQ(cm::get_comment(*ann.app->annotations->doc, "c-room-private")->text, "PRIVATE-ROOM-NOTE");
  EXPECT_EQ(ann.shown().at("c-room-private"), true);
}

TEST(AppRoomsPrivateComments, AJoinedRoomsPrivateCommentComesBackWhenTheRoomIsJoinedAgain) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  ann.comment("c-ann", "ANN-SHARED", false);
  client::app::room_share::share_room_with_code(*ann.app, "PRIVROOM02", "Lesson");
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("PRIVROOM02").has_value(); }));
  bo.app->start_join("PRIVROOM02");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-ann"); }));
  bo.comment("c-bo-private", "BO-PRIVATE-NOTE", true);
  bo.comment("c-bo-shared", "BO-SHARED-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.holds("c-bo-shared"); }));
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-bo-shared"); }));
  const auto& cache = bo.app->history->config.room_comments_cache;
  ASSERT_TRUE(cache.count("PRIVROOM02"));
  EXPECT_EQ(cache.at("PRIVROOM02").size(), 3u) << "the settings keep what bo sees, the private note included";

  bo.app->leave_room();
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Dashboard>(bo.app->mode));
  // The program ends; started again on the same settings, bo joins the room again.
  auto kept = bo.settings;
  bo.holder.reset();
  Participant again("bo", server, kept);
  again.app->start_join("PRIVROOM02");
  EXPECT_TRUE(again.shown().empty()) << "a joined room starts from a fresh document";
  ASSERT_TRUE(
      frames_until({&ann, &again}, [&] { return again.holds("c-ann") && again.shown().count("c-bo-private"); }));
  EXPECT_EQ(again.shown(),
            (std::map<std::string, bool>{{"c-ann", false}, {"c-bo-private", true}, {"c-bo-shared", false}}));
  EXPECT_EQ(cm::get_comment(*again.app->annotations->doc, "c-bo-private"), std::nullopt);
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
  ASSERT_TRUE(ann.app->open_file_path(score));
  const auto bo_score = copy_score(own);
  ASSERT_TRUE(bo.app->open_file_path(bo_score));
  bo.comment("c-bo-own", "BO-OWN-SCORE-NOTE", false);
  client::app::room_share::share_room_with_code(*ann.app, "HOSTROOM01", "Duet");
  const auto& hosted = ann.app->history->config.items;
  ASSERT_TRUE(std::any_of(hosted.begin(), hosted.end(), [](const auto& i) {
    return i.item_type == client::history::ItemType::RemoteRoom && i.id == "HOSTROOM01" && i.hosted &&
           i.name == std::optional<std::string>("Duet");
  }));

  // The score travels with the room's first state, which a joiner gets once the host's is in.
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("HOSTROOM01").has_value(); }));
  bo.app->start_join("HOSTROOM01");
  const std::vector<std::uint8_t> etude = [&] {
    std::ifstream in(score, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }();
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.app->document->pdf_bytes == etude; }))
      << "the room's score came with its state";
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] {
    auto* r = std::get_if<client::app::mode::Room>(&bo.app->mode);
    return r && r->name == std::optional<std::string>("Duet");
  }));
  EXPECT_FALSE(bo.holds("c-bo-own")) << "the joiner's own marks are not uploaded";
  bo.comment("c-bo-room", "BO-ROOM-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.holds("c-bo-room"); }));
  bo.app->leave_room();
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Dashboard>(bo.app->mode));
  for (int i = 0; i < 3; ++i) bo.frame();
  // The joiner's score, opened again, holds its own mark and none of the room's.
  ASSERT_TRUE(bo.app->open_file_path(bo_score));
  EXPECT_TRUE(bo.holds("c-bo-own"));
  EXPECT_FALSE(bo.holds("c-bo-room"));
}

// A teacher coming back to a room of their own through a join (the start page, the roster's
// Resume Lesson) hosts it again: the score comes from the room, a lesson begins with the join,
// and leaving with a mark made since then asks first whether to send the recap.
TEST(AppRoomsHosting, ComingBackToOnesOwnRoomHostsItAgainAndStartsALesson) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  const auto score = copy_score(scores);
  ASSERT_TRUE(ann.app->open_file_path(score));
  client::app::room_share::share_room_with_code(*ann.app, "BACKROOM01", "Lessons");
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("BACKROOM01").has_value(); }));
  ann.app->leave_room();
  for (int i = 0; i < 3; ++i) ann.frame();
  ann.signed_in_with("tok-ann");
  ann.app->start_join("BACKROOM01");
  const auto* r = std::get_if<client::app::mode::Room>(&ann.app->mode);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->hosted) << "the history says ann hosts this room";
  ASSERT_TRUE(ann.app->rooms->students->lesson_started_ms);
  const std::vector<std::uint8_t> etude = [&] {
    std::ifstream in(score, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }();
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.app->document->pdf_bytes == etude; }))
      << "the host's score comes with the room's state";
  // A joiner who never hosted it does not host it.
  bo.app->start_join("BACKROOM01");
  const auto* br = std::get_if<client::app::mode::Room>(&bo.app->mode);
  ASSERT_TRUE(br);
  EXPECT_FALSE(br->hosted);
  EXPECT_FALSE(bo.app->rooms->students->lesson_started_ms);

  cm::CommentData c;
  c.id = base::uuid_v7();
  c.author = "ann";
  c.pos = {0.5f, 0.5f};
  c.text = "Bar 12: lighter";
  c.timestamp = static_cast<std::int64_t>(base::uuid_v7_time_ms(c.id));
  client::app::rooms::write_comment(*ann.app, c, false);
  ann.frame();
  client::app::rooms::close_room(*ann.app);
  EXPECT_TRUE(ann.app->rooms->students->recap_prompt) << "a lesson with a mark offers the recap";
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Room>(ann.app->mode));
  client::app::rooms::answer_recap_prompt(*ann.app, false);
  EXPECT_FALSE(std::holds_alternative<client::app::mode::Room>(ann.app->mode));
}

// The same through a yjs peer under node: joining after the host's reconnection, it holds the
// shared comments and none of the private ones, and ours shows what it wrote.
TEST(AppRoomsPrivateComments, AYjsPeerJoiningAfterAReconnectionHoldsNoPrivateComment) {
  ASSERT_TRUE(test_support::require_tool("node"));
  RoomServer server;
  Participant ann("ann", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  ann.comment("c-before", "SHARED-BEFORE", false);
  ann.comment("p-before", "PRIVATE-BEFORE", true);
  client::app::room_share::share_room_with_code(*ann.app, "YJSROOM001", "Peer");
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.connects() == 1; }));
  ann.comment("p-during", "PRIVATE-DURING", true);
  server.drop_connections();
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.connects() == 2; }));
  ann.comment("c-after", "SHARED-AFTER", false);
  for (int i = 0; i < 5; ++i) ann.frame();

  cm::CommentData theirs;
  theirs.id = "c-yan";
  theirs.author = "yan";
  theirs.text = "From yjs";
  theirs.timestamp = 1766000000000;
  test_support::ToolResult result;
  std::thread peer([&] {
    result = test_support::run_tool(
        {"node", TESSALINE_SOURCE_DIR "/tests/collab_sync/rooms_yjs_peer.js", server.url(), "YJSROOM001", "yan",
         "c-after", "c-yan", ::tests::yjs_peer::hex(client::tools::view_frame::encode(theirs))},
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
// written to the program's output; without a session the first message carries none.
TEST(AppRoomsHosting, TheFirstMessageCarriesTheSessionTokenAndNothingPrintsIt) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server), cy("cy", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  ann.signed_in_with("tok-ann-7f3a91");
  bo.signed_in_with("tok-bo-c20d55");
  ASSERT_TRUE(client::app::account::session_token(*ann.app).has_value());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  client::app::room_share::share_room_with_code(*ann.app, "TOKENROOM1", "Trio");
  const bool host_in = frames_until({&ann}, [&] { return server.document("TOKENROOM1").has_value(); });
  bo.app->start_join("TOKENROOM1");
  cy.app->start_join("TOKENROOM1");
  const auto joins = [&] {
    std::vector<rm::JoinRoom> out;
    for (const auto& m : server.received())
      if (auto* j = std::get_if<rm::JoinRoom>(&m)) out.push_back(*j);
    return out;
  };
  const bool joined = frames_until({&ann, &bo, &cy}, [&] { return joins().size() >= 2; });
  const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(host_in);
  ASSERT_TRUE(joined);

  std::optional<std::optional<std::string>> host_token;
  for (const auto& m : server.received())
    if (auto* init = std::get_if<rm::InitRoom>(&m)) host_token = init->auth_token;
  ASSERT_TRUE(host_token.has_value()) << "the host's first message reached the server";
  EXPECT_EQ(*host_token, std::optional<std::string>("tok-ann-7f3a91"));
  std::map<std::optional<std::string>, int> tokens;
  for (const auto& j : joins()) ++tokens[j.auth_token];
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
  ASSERT_TRUE(ann.app->open_file_path(score));
  bo.app->start_join("EARLYROOM1");
  // The joiner is in the room, which has no score yet.
  ASSERT_TRUE(frames_until({&bo}, [&] { return bo.app->rooms->joined_without_score; }));
  EXPECT_FALSE(bo.app->document->pdf_bytes.has_value());
  for (const auto& m : server.received())
    ASSERT_FALSE(std::holds_alternative<rm::InitRoom>(m)) << "the host's state is not on the server yet";

  client::app::room_share::share_room_with_code(*ann.app, "EARLYROOM1", "Early");
  ann.comment("c-ann", "ANN-ROOM-NOTE", false);
  const std::vector<std::uint8_t> etude = [&] {
    std::ifstream in(score, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }();
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.app->document->pdf_bytes == etude; }))
      << "the joiner asked again once the host's state was in";
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-ann"); }));
  EXPECT_LE(bo.app->rooms->score_asks, 3);
  EXPECT_GE(bo.app->rooms->score_asks, 1);
  // The joiner's marks still reach the host after the second join.
  bo.comment("c-bo", "BO-ROOM-NOTE", false);
  EXPECT_TRUE(frames_until({&ann, &bo}, [&] { return ann.holds("c-bo"); }));
}
