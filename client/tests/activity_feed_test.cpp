/*
 * Feeds hand-made history items, comments and room codes to the activity feed's functions and
 * checks the lists that come back. Local comments come from a sidecar reader passed in as a
 * lambda, so a test decides what each score's sidecar holds and can record which paths were asked
 * for. The other tests follow the later steps on items built in memory: merging copies of a
 * comment, filtering, grouping by room, listing shared rooms and cutting previews. The tests share
 * no state, and the expected lists fix the order as well as the contents.
 */
#include "client/src/activity_feed/activity_feed.hpp"

#include <gtest/gtest.h>

namespace client::activity_feed {
namespace {

using history::HistoryItem;
using history::ItemType;
using M = ActivityFeedManager;

model::CommentData comment(std::string id, std::string author, std::string text, std::optional<int64_t> ts) {
  model::CommentData c;
  c.id = std::move(id);
  c.author = std::move(author);
  c.text = std::move(text);
  // An empty time is passed on as it is; the loader has to find a substitute for it.
  c.timestamp = ts;
  return c;
}

FeedCommentItem room_item(std::string id, std::string code, int64_t ts, std::string author = "bob",
                          std::optional<std::string> name = std::nullopt) {
  return FeedCommentItem{source::Room{std::move(name), std::move(code)}, std::move(id), std::move(author), "t", ts};
}

TEST(ActivityFeed, LocalCommentsHonourPrivacyAndDamagedSidecars) {
  const std::vector<HistoryItem> items = {
      {.id = "/s/score.pdf", .item_type = ItemType::LocalPdf, .last_accessed = 7},
      {.id = "/s/broken.pdf", .item_type = ItemType::LocalPdf},
      {.id = "ROOM1", .item_type = ItemType::RemoteRoom},
  };
  std::vector<std::string> asked;
  const SidecarReader read = [&](const std::string& path) -> std::optional<SidecarComments> {
    asked.push_back(path);
    // An empty result stands for a sidecar that cannot be read.
    if (path != "/s/score.zorv") return std::nullopt;
    // The second member lists the ids of the private comments, here b by Bob and c by Ann.
    return SidecarComments{{comment("a", "Ann", "mine", std::nullopt), comment("b", "Bob", "his secret", 5),
                            comment("c", "Ann", "my secret", 6), comment("d", "bob", "open", 9)},
                           {"b", "c"}};
  };
  auto got = M::load_local_comments(items, "Ann", read);
  // The room is not asked for, since it has no sidecar beside a PDF. The broken score is asked
  // for, and its failure does not cost the other score its comments.
  EXPECT_EQ(asked, (std::vector<std::string>{"/s/score.zorv", "/s/broken.zorv"}));
  // For Ann, b is private and another's, so it is dropped; a and d are open and c is her own,
  // which leaves three.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].timestamp, 7000) << "no timestamp: the score's last-opened time";
  EXPECT_EQ(got[1].comment_id, "c");
  EXPECT_EQ(std::get<source::Local>(got[0].source).title, "score.pdf");
  EXPECT_EQ(M::load_local_comments(items, "ann", read).size(), 2u) << "case matters for private comments";
  // An empty user name owns no private comment, so b and c both go and the open a and d stay.
  EXPECT_EQ(M::load_local_comments(items, "", read).size(), 2u);
  // A file name that is not valid UTF-8 still loads, titled with its whole path.
  const std::vector<HistoryItem> odd = {{.id = "/s/b\xE9z.pdf", .item_type = ItemType::LocalPdf}};
  const SidecarReader one = [&](const std::string&) -> std::optional<SidecarComments> {
    return SidecarComments{{comment("e", "Bob", "open", 1)}, {}};
  };
  auto titled = M::load_local_comments(odd, "Ann", one);
  ASSERT_EQ(titled.size(), 1u);
  EXPECT_EQ(std::get<source::Local>(titled[0].source).title, "/s/b\xE9z.pdf");
}

TEST(ActivityFeed, DedupeFilterAndOrder) {
  FeedCommentItem local{source::Local{"/a.pdf", "a.pdf"}, "x", "ann", "hello", 10};
  // Both copies have the id x and the time 10. The local one is first in the list, so the room
  // copy does not win by its place.
  auto feed = M::dedupe_by_id({local, room_item("x", "R1", 10)});
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<source::Room>(feed[0].source)) << "at equal times the room copy wins";
  feed = M::dedupe_by_id({room_item("x", "R1", 11), local});
  EXPECT_TRUE(std::holds_alternative<source::Room>(feed[0].source)) << "the newer copy stays";

  // The author " ann " has blanks and another case than the user name "Ann" used below, yet must
  // count as the same person.
  const std::vector<FeedCommentItem> all = {
      FeedCommentItem{source::Local{"/a.pdf", "a.pdf"}, "l1", " ann ", "own note", 5},
      room_item("r1", "ROOM1", 7, "cy"),
      room_item("r2", "ROOM2", 9, "bob", "Quartet"),
      room_item("r3", "room3", 8, "dee"),
  };
  auto ids = [](const std::vector<FeedCommentItem>& v) {
    std::vector<std::string> out;
    for (const auto& i : v) out.push_back(i.comment_id);
    return out;
  };
  // The result is sorted newest first, whatever the order of the input: times 9, 8, 7 and 5.
  EXPECT_EQ(ids(M::filter_feed(all, "", std::nullopt, {}, "Ann", true)),
            (std::vector<std::string>{"r2", "r3", "r1", "l1"}));
  EXPECT_EQ(ids(M::filter_feed(all, "", std::nullopt, {}, "Ann", false)), (std::vector<std::string>{"r2", "r3", "r1"}));
  EXPECT_EQ(ids(M::filter_feed(all, "", std::nullopt, {}, "", false)).size(), 4u) << "no user name: nothing removed";
  // A person and a room widen each other: r1 passes by its author cy and r3 by its room, both
  // without regard to case.
  EXPECT_EQ(ids(M::filter_feed(all, "", std::string("Cy"), {"ROOM3"}, "Ann", true)),
            (std::vector<std::string>{"r3", "r1"}));
  // The search text is trimmed and matches part of the room name Quartet in another case.
  EXPECT_EQ(ids(M::filter_feed(all, " quart ", std::nullopt, {}, "", true)), (std::vector<std::string>{"r2"}));
  EXPECT_EQ(ids(M::in_room(all, "Room3")), (std::vector<std::string>{"r3"}));
}

TEST(ActivityFeed, GroupsRowsAndPreviews) {
  // R1 has comments at 5 and 12, so its latest time of 12 puts it before R2 at 9. Its blank name
  // counts as none, and the title falls back on the code.
  auto groups = M::group_by_room(
      {room_item("a", "R1", 5, "bob", std::string("  ")), room_item("b", "R2", 9), room_item("c", "R1", 12)});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].title, "Room R1");
  EXPECT_EQ(groups[0].latest, 12);
  EXPECT_EQ(groups[0].items[0].comment_id, "c");

  const std::vector<HistoryItem> history = {{.id = "ROOM9", .item_type = ItemType::RemoteRoom, .name = "Trio"}};
  // "room9" and " ROOM9 " are one room: the first spelling is kept, the name comes from the
  // history, and the blank code is dropped. R1 counts the comment filed under "r1", and its time
  // of 4 puts it ahead of the room with no comments.
  auto rows = M::shared_room_rows({"room9", " ROOM9 ", "R1", "  "}, history, {room_item("a", "r1", 4)});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (SharedRoomRow{"R1", "Room R1", 1, 4}));
  EXPECT_EQ(rows[1], (SharedRoomRow{"room9", "Trio", 0, 0}));

  // A preview holds two lines at most, and "\r\n" counts as one line break.
  EXPECT_EQ(M::preview_text("one\r\ntwo\nthree", 140), (std::pair<std::string, bool>{"one\ntwo...", true}));
  // The text is 141 characters long. The cut at 140 would end in a space, which is removed before
  // the dots are added.
  EXPECT_EQ(M::preview_text(std::string(139, 'a') + " b", 140),
            (std::pair<std::string, bool>{std::string(139, 'a') + "...", true}));
  // Exactly 140 characters still fit, so nothing is cut and the flag stays false.
  EXPECT_EQ(M::preview_text(std::string(140, 'a'), 140), (std::pair<std::string, bool>{std::string(140, 'a'), false}));
  EXPECT_EQ(M::preview_text(" two\nlines ", 140), (std::pair<std::string, bool>{"two\nlines", false}));
  EXPECT_EQ(sidecar_path_for("/x/score.pdf"), "/x/score.zorv");
}

}  // namespace
}  // namespace client::activity_feed
