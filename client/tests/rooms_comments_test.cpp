// Room comments on the document: editing text, privacy and sign, deleting, and who sees which.
#include <gtest/gtest.h>

#include "client/src/rooms/comments.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::rooms::comments {
namespace {

namespace crdt = platform::crdt;
using shared::comment_sign::kDontRush;

// Page, position and time are fixed, so a test can tell whether an edit has left them alone.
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

// Writes to the document only. A test that needs the local state to agree has to fill it in
// itself.
void put(crdt::Doc& doc, const CommentData& c, bool is_private = false) {
  auto m = doc.get_or_insert_map("comments_map");
  auto p = doc.get_or_insert_map("private_comments_map");
  auto txn = doc.transact_mut();
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(txn);
  m.insert(*txn, c.id, crdt::Value::bytes(canvas::view_frame::encode(c)));
  // Privacy is an entry of its own under the comment's id; the comment's bytes are the same either
  // way.
  if (is_private) p.insert(*txn, c.id, crdt::Value(true));
}

// A map the document does not have counts as not holding the id, and asking does not create it.
bool has(const crdt::Doc& doc, std::string_view map, std::string_view id) {
  auto txn = doc.transact();
  auto m = doc.get_map(map);
  return m && m->contains_key(*txn, id);
}

TEST(RoomComments, EditingRewritesTextPrivacyAndSign) {
  crdt::Doc doc(1);
  sidecar::SidecarState state;
  put(doc, comment("c1", "ann", "old"), true);
  // put() has not touched the state, so the private mark is mirrored here for the edit to take
  // away.
  state.private_comments.insert("c1");
  ASSERT_TRUE(update_comment_with_sign(doc, state, "c1", "  Keep the bow light  ", false, CommentSignSpec{kDontRush, 2500}));
  auto c = get_comment(doc, "c1");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->text, "Keep the bow light");
  // The caller gives only text, privacy and sign; position and time must come from the record
  // already stored.
  EXPECT_EQ(c->pos, (std::array<float, 2>{0.25f, 0.75f}));
  EXPECT_EQ(c->timestamp, 1700000000000);
  EXPECT_FALSE(has(doc, "private_comments_map", "c1"));
  EXPECT_FALSE(state.private_comments.count("c1"));
  EXPECT_EQ(comment_sign(state, "c1"), (CommentSignSpec{kDontRush, 2500}));
  EXPECT_TRUE(has(doc, "comment_signs_map", "c1"));
  // The state held no "c1" before, so the edit adds the local copy as well as changing the
  // document.
  EXPECT_EQ(state.comments.at("c1").text, "Keep the bow light");

  // Blank text is a valid edit that leaves an empty comment, not a deletion. Passing no sign
  // removes the one set above, in the document and in the state.
  ASSERT_TRUE(update_comment_with_sign(doc, state, "c1", "   ", true, std::nullopt));
  EXPECT_EQ(get_comment(doc, "c1")->text, "");
  EXPECT_TRUE(has(doc, "private_comments_map", "c1"));
  EXPECT_FALSE(has(doc, "comment_signs_map", "c1"));
  EXPECT_FALSE(comment_sign(state, "c1"));

  // An edit of an unknown id is refused and must not create the comment.
  EXPECT_FALSE(update_comment_with_sign(doc, state, "nope", "x", false, std::nullopt));
  EXPECT_FALSE(has(doc, "comments_map", "nope"));
}

TEST(RoomComments, DeletingClearsMarkSignAndLocalCopiesEvenWhenMissing) {
  crdt::Doc doc(1);
  sidecar::SidecarState state;
  put(doc, comment("c1", "ann", "hi"), true);
  // Run here to fill the sign map and the local copies, so that the deletion has something to
  // clear in each place.
  ASSERT_TRUE(update_comment_with_sign(doc, state, "c1", "hi", true, CommentSignSpec{1, std::nullopt}));
  // The result says whether the comment itself was in the document. The second half gets false
  // although a sign and a private mark were cleared.
  EXPECT_TRUE(delete_comment(doc, state, "c1"));
  EXPECT_FALSE(has(doc, "comments_map", "c1"));
  EXPECT_FALSE(has(doc, "private_comments_map", "c1"));
  EXPECT_FALSE(has(doc, "comment_signs_map", "c1"));
  EXPECT_TRUE(state.comments.empty());
  EXPECT_TRUE(state.comment_signs.empty());

  // The comment gone already, its sign and mark left behind:
  {
    // This block ends the transaction before delete_comment works on the same document.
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
  // The lists expected below are in id order, the order in which the state's comments are walked.
  auto ids = [&](const Viewer& v) {
    std::vector<std::string> out;
    for (const auto& [id, c] : state.comments)
      if (is_visible(c, state.private_comments.count(id) > 0, v)) out.push_back(c.id);
    return out;
  };
  // The fields are the signed-in account, the freely typed name and the blocked names. "cy" hides
  // the comment by "Cy", so blocking ignores case.
  Viewer signed_in{std::string("ann"), "bo", {"cy"}};
  // Signed in as ann: the free setting naming "bo" shows none of bo's private comments.
  EXPECT_EQ(ids(signed_in), (std::vector<std::string>{"a", "d"}));
  EXPECT_TRUE(may_change(state.comments["a"], signed_in));
  EXPECT_FALSE(may_change(state.comments["b"], signed_in));
  // Without an account the typed name decides: bo now sees "b" but not ann's "a", and "c" is back
  // because nobody is blocked.
  Viewer signed_out{std::nullopt, "bo", {}};
  EXPECT_EQ(ids(signed_out), (std::vector<std::string>{"b", "c", "d"}));
  // A name of blanks belongs to nobody, so private comments stay hidden and even the public "d"
  // may not be changed.
  Viewer blank{std::nullopt, "  ", {}};
  EXPECT_EQ(ids(blank), (std::vector<std::string>{"c", "d"}));
  EXPECT_FALSE(may_change(state.comments["d"], blank));
}

}  // namespace
}  // namespace client::rooms::comments

namespace client::rooms::comments {
namespace {

// Where each write leaves a comment: in a local document, and in a room (with this client's store).
TEST(RoomComments, EachWriteGoesWhereItsPlaceAndPrivacySay) {
  // The first three flags are the input: the place, the privacy at writing and the privacy after
  // the edit. The last three say where the comment must then be. Every row starts with the write
  // and goes through the edit, so the "made" rows check that a comment moves and leaves nothing
  // behind.
  struct Case {
    const char* name;
    bool in_room;
    bool first_private;
    bool then_private;
    bool in_document, marked_private, in_store;
  };
  const Case cases[] = {
      {"local shared", false, false, false, true, false, false},
      {"local private", false, true, true, true, true, false},
      {"local shared made private", false, false, true, true, true, false},
      {"room shared", true, false, false, true, false, false},
      {"room private", true, true, true, false, false, true},
      {"room shared made private", true, false, true, false, false, true},
      {"room private made shared", true, true, false, true, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    crdt::Doc doc(1);
    sidecar::SidecarState state;
    PrivateComments store;
    // The store pointer is what makes a place a room. Without it a private comment stays in the
    // document with a mark; with it the comment goes to the store and the document keeps no trace.
    CommentPlace place{doc, state, k.in_room ? &store : nullptr};
    const CommentSignSpec sign{kDontRush, 1500};
    write_comment(place, comment("c1", "ann", "first"), k.first_private, sign);
    ASSERT_TRUE(edit_comment(place, "c1", " second ", k.then_private, sign));
    EXPECT_EQ(has(doc, "comments_map", "c1"), k.in_document);
    // The sign travels with its comment, so the document or the store holds both or neither.
    EXPECT_EQ(has(doc, "comment_signs_map", "c1"), k.in_document);
    EXPECT_EQ(has(doc, "private_comments_map", "c1"), k.marked_private);
    EXPECT_EQ(store.comments.count("c1") == 1, k.in_store);
    EXPECT_EQ(store.signs.count("c1") == 1, k.in_store);
    // The author sees it, with its text, privacy and sign, wherever it is kept; another does not
    // see a private one.
    const auto shown = comments_to_show(place, Viewer{std::nullopt, "ann", {}});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].comment.text, "second");
    EXPECT_EQ(shown[0].is_private, k.then_private);
    EXPECT_EQ(shown[0].sign, sign);
    EXPECT_EQ(comments_to_show(place, Viewer{std::nullopt, "bo", {}}).size(), k.then_private ? 0u : 1u);
    // The local state knows the privacy in a room too, where the document has no mark to read it
    // from.
    EXPECT_EQ(state.private_comments.count("c1") == 1, k.then_private);
    EXPECT_TRUE(remove_comment(place, "c1"));
    EXPECT_TRUE(comments_to_show(place, Viewer{std::nullopt, "ann", {}}).empty());
    // The first removal has to clear whichever place held the comment, so a second one finds
    // nothing and says so.
    EXPECT_FALSE(remove_comment(place, "c1"));
  }
}

// A new comment is in the local state, with its privacy and sign, before the transaction that
// stores it lands: what the transaction's watchers read of the state already holds it.
TEST(RoomComments, ANewCommentIsMirroredBeforeItsTransaction) {
  crdt::Doc doc(1);
  sidecar::SidecarState state;
  CommentPlace place{doc, state, nullptr};
  bool seen = false, held = false;
  // Watching starts before the write, and the state is captured by reference, so the callback sees
  // it as it stands when the transaction ends.
  doc.observe_after_transaction([&](const crdt::ChangeSummary&, const std::optional<std::string>&) {
    seen = true;
    held = state.comments.count("c1") == 1 && state.private_comments.count("c1") == 1 &&
           state.comment_signs.count("c1") == 1;
  });
  write_comment(place, comment("c1", "ann", "first"), true, CommentSignSpec{kDontRush, 1500});
  // Checked first, because held would also be false if the watcher had never run.
  ASSERT_TRUE(seen);
  EXPECT_TRUE(held);
  EXPECT_TRUE(has(doc, "comments_map", "c1"));
  EXPECT_TRUE(has(doc, "private_comments_map", "c1"));
}

TEST(RoomComments, ARoomsPrivateCommentsLeaveAndComeBackWithoutTheSharedOnes) {
  // A score's private comments are taken for the room; its shared ones stay in the document.
  crdt::Doc score(1);
  sidecar::SidecarState state;
  // A place made without a store is a local document, so this private comment is stored there with
  // its mark.
  write_comment(CommentPlace{score, state}, comment("mine", "ann", "only me"), true, CommentSignSpec{kDontRush, 2000});
  write_comment(CommentPlace{score, state}, comment("ours", "ann", "everyone"), false, std::nullopt);
  // Taken from the document alone, without the state. Signs come along as encoded records, which
  // is why the check below decodes one.
  PrivateComments taken = private_comments_of(score);
  ASSERT_EQ(taken.comments.size(), 1u);
  EXPECT_EQ(taken.comments.at("mine").text, "only me");
  EXPECT_EQ(CommentSignSpec::decode(taken.signs.at("mine")), (CommentSignSpec{kDontRush, 2000}));

  // The cache brings back the viewer's comments the room's document lacks, not others' nor shared.
  crdt::Doc room(2);
  // The room already has "ours", which is what keeps the cached copy of it from being taken for a
  // private comment.
  put(room, comment("ours", "ann", "everyone"));
  const std::vector<CommentData> cached = {comment("mine", "ann", "only me"), comment("ours", "ann", "everyone"),
                                           comment("theirs", "bo", "not mine")};
  // Of the three cached comments "mine" is left: "ours" is in the room's document and "theirs" has
  // another author.
  const PrivateComments back = private_from_cache(cached, room, Viewer{std::nullopt, "ann", {}});
  EXPECT_EQ(back.comments.size(), 1u);
  EXPECT_TRUE(back.comments.count("mine"));
  // A blank name matches no author, so nothing is brought back.
  EXPECT_TRUE(private_from_cache(cached, room, Viewer{std::nullopt, "  ", {}}).comments.empty());

  // Home again: written into a local document, marked private.
  crdt::Doc home(3);
  sidecar::SidecarState home_state;
  // Fills both the document and the local state, so the private mark is looked for in each.
  restore_into_local(taken, home, home_state);
  EXPECT_TRUE(has(home, "private_comments_map", "mine"));
  EXPECT_EQ(get_comment(home, "mine")->text, "only me");
  EXPECT_TRUE(home_state.private_comments.count("mine"));
}

}  // namespace
}  // namespace client::rooms::comments
