// The comments panel: order and read filter, going to a comment, editing and deleting only one's
// own comments (by the signed-in account), and card times in local time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "client/src/rooms/comments_panel.hpp"
#include "client/src/rooms/comments_panel_view.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/src/tools/markup_codec.hpp"

namespace client::rooms::comments {
namespace {

namespace crdt = platform::crdt;

CommentData make(std::string id, std::string author, std::int64_t ts, std::uint16_t page, float x, float y) {
  CommentData c;
  c.id = std::move(id);
  c.author = std::move(author);
  c.text = "text of " + c.id;
  c.timestamp = ts;
  c.page_index = page;
  c.pos = {x, y};
  return c;
}

struct Fixture {
  crdt::Doc doc{1};
  sidecar::SidecarState state;
  void add(const CommentData& c) {
    auto m = doc.get_or_insert_map("comments_map");
    auto txn = doc.transact_mut();
    m.insert(*txn, c.id, crdt::Value::bytes(canvas::view_frame::encode(c)));
    state.comments[c.id] = c;
  }
  void sign(const std::string& id, const sidecar::Bytes& record) {
    auto m = doc.get_or_insert_map("comment_signs_map");
    auto txn = doc.transact_mut();
    m.insert(*txn, id, crdt::Value::bytes(record));
    state.comment_signs[id] = record;
  }
};

// What the page shows the viewer, as the panel reads it.
ShownForPanel shown(const CommentPlace& place, const Viewer& v) { return shown_for_panel(comments_to_show(place, v)); }
std::vector<CommentData> cards(const CommentsPanel& p, const CommentPlace& place, const Viewer& v) {
  return p.order(shown(place, v).comments);
}

std::vector<std::string> ids(const std::vector<CommentData>& cs) {
  std::vector<std::string> out;
  for (const auto& c : cs) out.push_back(c.id);
  return out;
}

TEST(CommentsPanel, OrdersAndHidesRead) {
  Fixture f;
  f.add(make("a", "ann", 300, 1, 0.5f, 0.2f));
  f.add(make("b", "bo", 100, 0, 0.9f, 0.9f));
  f.add(make("c", "bo", 200, 1, 0.1f, 0.2f));
  CommentsPanel p;
  Viewer v{std::nullopt, "ann", {}};
  EXPECT_EQ(ids(cards(p, CommentPlace{f.doc, f.state}, v)), (std::vector<std::string>{"a", "c", "b"}));
  p.sort = SortOrder::Oldest;
  EXPECT_EQ(ids(cards(p, CommentPlace{f.doc, f.state}, v)), (std::vector<std::string>{"b", "c", "a"}));
  p.sort = SortOrder::Position;
  EXPECT_EQ(ids(cards(p, CommentPlace{f.doc, f.state}, v)), (std::vector<std::string>{"b", "c", "a"}));
  auto jump = p.go_to(f.state.comments["a"]);
  EXPECT_EQ(jump, (PageJump{1, {0.5f, 0.2f}}));
  p.hide_read = true;
  EXPECT_EQ(ids(cards(p, CommentPlace{f.doc, f.state}, v)), (std::vector<std::string>{"b", "c"}));
  p.toggle_read("a");
  EXPECT_EQ(cards(p, CommentPlace{f.doc, f.state}, v).size(), 3u);
}

TEST(CommentsPanel, OnlyTheAuthorEditsAndDeletesAfterConfirming) {
  Fixture f;
  f.add(make("a", "ann", 300, 1, 0.5f, 0.2f));
  f.add(make("b", "bo", 100, 0, 0.9f, 0.9f));
  f.sign("a", {3, 0xC4, 0x09, 0, 0});
  CommentsPanel p;
  // Signed in as bo, with the free setting claiming "ann": ann's comment is not bo's to change.
  Viewer bo{std::string("bo"), "ann", {}};
  EXPECT_FALSE(p.start_edit(f.state.comments["a"], shown(CommentPlace{f.doc, f.state}, bo), bo));
  EXPECT_FALSE(p.press_delete(f.state.comments["a"], bo));
  EXPECT_FALSE(p.confirm_delete);

  Viewer ann{std::string("ann"), "", {}};
  p.confirm_delete = "b";
  ASSERT_TRUE(p.start_edit(f.state.comments["a"], shown(CommentPlace{f.doc, f.state}, ann), ann));
  EXPECT_FALSE(p.confirm_delete);
  EXPECT_EQ(p.edit_buffer, "text of a");
  EXPECT_EQ(p.sign, (shared::comment_sign::CommentSignDraft{2500, 3, true}));
  p.edit_buffer = "  slower  ";
  p.sign.kind = 0;
  ASSERT_TRUE(p.save_edit(CommentPlace{f.doc, f.state}, ann));
  EXPECT_EQ(get_comment(f.doc, "a")->text, "slower");
  EXPECT_FALSE(f.state.comment_signs.count("a"));
  EXPECT_FALSE(p.editing);

  EXPECT_FALSE(p.press_delete(f.state.comments["a"], ann));
  EXPECT_EQ(p.confirm_delete, "a");
  EXPECT_TRUE(get_comment(f.doc, "a")) << "the first press only asks to confirm";
  EXPECT_TRUE(p.press_delete(f.state.comments["a"], ann));
  EXPECT_FALSE(p.confirm_delete);
  ASSERT_TRUE(remove_comment(CommentPlace{f.doc, f.state}, "a"));
  EXPECT_FALSE(get_comment(f.doc, "a"));
}

// In a room the panel's edit making a comment private takes it out of the room's document.
TEST(CommentsPanel, InARoomAnEditMadePrivateLeavesTheRoomsDocument) {
  Fixture f;
  f.add(make("a", "ann", 300, 1, 0.5f, 0.2f));
  PrivateComments mine;
  const CommentPlace room{f.doc, f.state, &mine};
  CommentsPanel p;
  Viewer ann{std::string("ann"), "", {}};
  ASSERT_TRUE(p.start_edit(f.state.comments["a"], shown(room, ann), ann));
  p.edit_private = true;
  ASSERT_TRUE(p.save_edit(room, ann));
  EXPECT_FALSE(get_comment(f.doc, "a"));
  ASSERT_TRUE(mine.comments.count("a"));
  EXPECT_EQ(cards(p, room, ann).size(), 1u) << "still shown to its author";
  EXPECT_TRUE(cards(p, room, Viewer{std::string("bo"), "", {}}).empty());
  EXPECT_FALSE(p.press_delete(mine.comments.at("a"), ann));
  EXPECT_TRUE(p.press_delete(mine.comments.at("a"), ann));
  EXPECT_TRUE(remove_comment(room, "a"));
  EXPECT_TRUE(mine.comments.empty());
}

// A card's time is in UTC, whatever the zone the machine is set to.
TEST(CommentsPanel, CardTimesAreInUtc) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  ::setenv("TZ", "JST-9", 1);
  ::tzset();
  EXPECT_EQ(card_time(1765962300000), "09:05 Dec 17");
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  EXPECT_EQ(card_time(1765962300000), "09:05 Dec 17");
  EXPECT_EQ(card_time(std::nullopt), "");
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

ImVec2 mid(const theme::Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

// The sort dropdown: a click opens its popup, a row picks the order and closes it, and a click on
// the button while the popup is open closes it without choosing.
TEST(CommentsPanel, TheSortDropdownPicksAnOrderFromItsPopup) {
  theme::testing::Harness h;
  CommentsPanel state;
  PanelView view;
  view.cards = {make("a", "ann", 300, 1, 0.5f, 0.2f), make("b", "bo", 100, 0, 0.9f, 0.9f)};
  PanelLayout layout;
  auto body = [&] { (void)render_comments_panel(state, view, 320, &layout); };
  h.frame(body);
  EXPECT_FALSE(layout.sort_open);
  EXPECT_GT(layout.sort.width(), 100);  // the width the controls row leaves
  EXPECT_FLOAT_EQ(layout.sort.height(), 26);
  h.click(mid(layout.sort), body);
  h.frame(body);
  ASSERT_TRUE(layout.sort_open);
  EXPECT_FLOAT_EQ(layout.sort_rows[2].height(), 26);
  EXPECT_FLOAT_EQ(layout.sort_rows[1].min.y - layout.sort_rows[0].max.y, 3);
  h.click(mid(layout.sort_rows[2]), body);
  h.frame(body);
  EXPECT_EQ(state.sort, SortOrder::Position);
  EXPECT_FALSE(layout.sort_open);

  h.click(mid(layout.sort), body);
  h.frame(body);
  ASSERT_TRUE(layout.sort_open);
  h.click(mid(layout.sort), body);
  h.frame(body);
  EXPECT_FALSE(layout.sort_open);
  EXPECT_EQ(state.sort, SortOrder::Position);
}

}  // namespace
}  // namespace client::rooms::comments
