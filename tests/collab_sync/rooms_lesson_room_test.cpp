// A lesson room through the room server: the host crowns itself and the joined participant
// follows; both comment and each sees the other's comment; a yjs peer under node writes the
// presenter entry and a comment and ours shows them.
#include <gtest/gtest.h>

#include <thread>

#include "client/src/rooms/comments.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "tests/collab_sync/rooms_lesson_support.hpp"
#include "tests/collab_sync/yjs_peer_output.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using tests::lesson_room::Participant;
using tests::lesson_room::run_until;
using tests::support::RoomServer;
namespace comments = client::rooms::comments;

TEST(LessonRoom, HostPresentsTheJoinedFollowsAndBothComment) {
  RoomServer server;
  Participant host(51, "ann", true, {"ann", "bo"}), student(52, "bo", false, {"ann", "bo"});
  host.comment("c-ann", "Watch the slur in bar 4");
  host.peer.host(server.url());
  student.peer.join(server.url());
  // Seeing c-ann on the student proves that data flows before anyone is crowned, so the crowning
  // reaches a participant who has already joined.
  ASSERT_TRUE(
      run_until({&host, &student}, [&] { return comments::get_comment(student.peer.doc, "c-ann").has_value(); }));
  ASSERT_TRUE(host.presenter.crown_presenter(host.room, "ann", "Ann"));
  student.comment("c-bo", "Which fingering?");
  // The crown travels from host to student and c-bo the other way, so the wait needs both; once it
  // holds, the comments below can be dereferenced.
  ASSERT_TRUE(run_until({&host, &student}, [&] {
    return student.presenter.follow.following && comments::get_comment(host.peer.doc, "c-bo").has_value();
  }));
  EXPECT_EQ(student.presenter.get_active_presenter(student.room), "ann");
  // Comparing the whole list also proves that the toast came once, however many ticks passed. It
  // shows "ann", not the "Ann" given to crown_presenter.
  EXPECT_EQ(student.toasts, std::vector<std::string>{"👑 ann is now the presenter"});
  EXPECT_TRUE(host.presenter.actively_presenting(host.room));
  EXPECT_EQ(comments::get_comment(host.peer.doc, "c-bo")->text, "Which fingering?");
  EXPECT_EQ(comments::get_comment(student.peer.doc, "c-ann")->text, "Watch the slur in bar 4");
  // The student cannot crown anybody; the host stands down and the student stops following.
  EXPECT_FALSE(student.presenter.crown_presenter(student.room, "bo", "Bo"));
  host.presenter.stand_down_as_presenter(host.room);
  ASSERT_TRUE(run_until({&host, &student}, [&] { return !student.presenter.follow.following; }));
  EXPECT_EQ(student.toasts.back(), "Presenter stopped presenting");
}

TEST(LessonRoom, AYjsPeerPresentsAndCommentsAndOursShowsIt) {
  ASSERT_TRUE(test_support::require_tool("node"));
  RoomServer server;
  Participant host(61, "ann", true, {"ann", "yan"});
  host.comment("c-ann", "From the top");
  host.peer.host(server.url());
  comments::CommentData theirs;
  theirs.id = "c-yan";
  theirs.author = "yan";
  theirs.page_index = 1;
  // Both numbers are exact in a float, so rounding cannot upset the == on the whole record below.
  theirs.pos = {0.5f, 0.25f};
  theirs.text = "**Breathe** here";
  theirs.timestamp = 1765000000000;
  test_support::ToolResult result;
  // run_tool returns only once node has exited, and the host must keep ticking meanwhile, so node
  // gets its own thread. That thread writes result, which may be read only after the join.
  std::thread peer([&] {
    result = test_support::run_tool(
        {"node", TESSALINE_SOURCE_DIR "/tests/collab_sync/rooms_yjs_peer.js", server.url(), "LESSON01", "yan", "c-ann",
         "c-yan", ::tests::yjs_peer::hex(client::canvas::view_frame::encode(theirs))},
        {.env = {"TESSALINE_NODE_MODULES=" TESSALINE_NODE_MODULES}});
  });
  // Kept in a bool, not asserted here: a failed ASSERT would return while the thread is still
  // joinable, and its destructor would end the whole test program.
  const bool shown = run_until({&host}, [&] {
    return host.presenter.get_active_presenter(host.room) == "yan" && comments::get_comment(host.peer.doc, "c-yan").has_value();
  });
  peer.join();
  // The exit status comes first, so a failed peer is reported with its error text and not just as
  // a wait that ran out.
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(shown);
  EXPECT_EQ(*comments::get_comment(host.peer.doc, "c-yan"), theirs);
  EXPECT_TRUE(host.presenter.follow.following);
  EXPECT_EQ(host.toasts, std::vector<std::string>{"👑 yan is now the presenter"});
  // Output that cannot be read gives none, which equals no list, so it fails here too.
  EXPECT_EQ(::tests::yjs_peer::printed_comments(result.out), (std::vector<std::string>{"c-ann", "c-yan"}));
}

}  // namespace
