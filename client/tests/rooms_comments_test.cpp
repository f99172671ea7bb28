// Room comments on the document: editing text, privacy and sign, deleting, and who sees which.
#include <gtest/gtest.h>

#include "client/src/rooms/comments.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::rooms::comments {
namespace {

namespace crdt = platform::crdt;
using shared::comment_sign::kDontRush;

CommentData comment(std::string id, std::string author, std::string text) {
  CommentData c;
  c.id = std::move(id);
  c.author = std::move(author);
  c.text = std::move(text);
  c.page_index = 2;
  c.pos = {0.25f, 0.75f};
  c.timestamp = 1700000000000;
  return c;
}

void put(crdt::Doc& doc, const CommentData& c, bool is_private = false) {
  auto m = doc.get_or_insert_map("comments_map");
  auto p = doc.get_or_insert_map("private_comments_map");
  auto txn = doc.transact_mut();
  ASSERT_TRUE(txn);
  m.insert(*txn, c.id, crdt::Value::bytes(tools::view_frame::encode(c)));
  if (is_private) p.insert(*txn, c.id, crdt::Value(true));
}

bool has(const crdt::Doc& doc, std::string_view map, std::string_view id) {
  auto txn = doc.transact();
  auto m = doc.get_map(map);
  return m && m->contains_key(*txn, id);
}

TEST(RoomComments, EditingRewritesTextPrivacyAndSign) {
  crdt::Doc doc(1);
  sidecar::SidecarState state;
  put(doc, comment("c1", "ann", "old"), true);
  state.private_comments.insert("c1");
  ASSERT_TRUE(update_comment_with_sign(doc, state, "c1", "  Keep the bow light  ", false, CommentSignSpec{kDontRush, 2500}));
  auto c = get_comment(doc, "c1");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->text, "Keep the bow light");
  EXPECT_EQ(c->pos, (std::array<float, 2>{0.25f, 0.75f}));
  EXPECT_EQ(c->timestamp, 1700000000000);
  EXPECT_FALSE(has(doc, "private_comments_map", "c1"));
  EXPECT_FALSE(state.private_comments.count("c1"));
  EXPECT_EQ(comment_sign(state, "c1"), (CommentSignSpec{kDontRush, 2500}));
  EXPECT_TRUE(has(doc, "comment_signs_map", "c1"));
  EXPECT_EQ(state.comments.at("c1").text, "Keep the bow light");

  ASSERT_TRUE(update_comment_with_sign(doc, state, "c1", "   ", true, std::nullopt));
  EXPECT_EQ(get_comment(doc, "c1")->text, "");
  EXPECT_TRUE(has(doc, "private_comments_map", "c1"));
  EXPECT_FALSE(has(doc, "comment_signs_map", "c1"));
  EXPECT_FALSE(comment_sign(state, "c1"));

  EXPECT_FALSE(update_comment_with_sign(doc, state, "nope", "x", false, std::nullopt));
  EXPECT_FALSE(has(doc, "comments_map", "nope"));
}

TEST(RoomComments, DeletingClearsMarkSignAndLocalCopiesEvenWhenMissing) {
  crdt::Doc doc(1);
  sidecar::SidecarState state;
  put(doc, comment("c1", "ann", "hi"), true);
  ASSERT_TRUE(update_comment_with_sign(doc, state, "c1", "hi", true, CommentSignSpec{1, std::nullopt}));
  EXPECT_TRUE(delete_comment(doc, state, "c1"));
  EXPECT_FALSE(has(doc, "comments_map", "c1"));
  EXPECT_FALSE(has(doc, "private_comments_map", "c1"));
  EXPECT_FALSE(has(doc, "comment_signs_map", "c1"));
  EXPECT_TRUE(state.comments.empty());
  EXPECT_TRUE(state.comment_signs.empty());

  // The comment gone already, its sign and mark left behind:
  {
    auto s = doc.get_or_insert_map("comment_signs_map");
    auto p = doc.get_or_insert_map("private_comments_map");
    auto txn = doc.transact_mut();
    const std::vector<std::uint8_t> eyes{1, 0, 0, 0, 0};
    s.insert(*txn, "c2", crdt::Value::bytes(eyes));
    p.insert(*txn, "c2", crdt::Value(true));
  }
  state.comments["c2"] = comment("c2", "ann", "x");
  EXPECT_FALSE(delete_comment(doc, state, "c2"));
  EXPECT_FALSE(has(doc, "comment_signs_map", "c2"));
  EXPECT_FALSE(has(doc, "private_comments_map", "c2"));
  EXPECT_TRUE(state.comments.empty());
}

TEST(RoomComments, VisibilityFollowsTheAccountBlocksAndPrivacy) {
  sidecar::SidecarState state;
  state.comments["a"] = comment("a", "ann", "mine, private");
  state.comments["b"] = comment("b", "bo", "bo's, private");
  state.comments["c"] = comment("c", "Cy", "blocked author");
  state.comments["d"] = comment("d", "dee", "public");
  state.private_comments = {"a", "b"};
  auto ids = [&](const Viewer& v) {
    std::vector<std::string> out;
    for (const auto& c : visible_comments(state, v)) out.push_back(c.id);
    return out;
  };
  Viewer signed_in{std::string("ann"), "bo", {"cy"}};
  // Signed in as ann: the free setting naming "bo" shows none of bo's private comments.
  EXPECT_EQ(ids(signed_in), (std::vector<std::string>{"a", "d"}));
  EXPECT_TRUE(may_change(state.comments["a"], signed_in));
  EXPECT_FALSE(may_change(state.comments["b"], signed_in));
  Viewer signed_out{std::nullopt, "bo", {}};
  EXPECT_EQ(ids(signed_out), (std::vector<std::string>{"b", "c", "d"}));
  Viewer blank{std::nullopt, "  ", {}};
  EXPECT_EQ(ids(blank), (std::vector<std::string>{"c", "d"}));
  EXPECT_FALSE(may_change(state.comments["d"], blank));
}

}  // namespace
}  // namespace client::rooms::comments
