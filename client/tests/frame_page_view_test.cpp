/*
 * Checks how a user's page view state and the room around them combine into a role, the layout
 * shown and the layout sent to the room. One test runs a table of states through page_view_role
 * and effective_view, the next shows which choices change the own setting and which change the
 * presented one. The last drives tick_room_page_layout through rising times on a single state, so
 * its steps depend on their order. The room helper fixes the own name as "me", so the presenter's
 * name decides who presents.
 */
#include <gtest/gtest.h>

#include "client/src/canvas/page_view_roles.hpp"

namespace client::canvas::page_view {
namespace {

// A book layout in the table sets both is_two_page and is_book_mode, and Book is expected, so the
// book flag outranks the spread flag.
PageLayout layout(bool two, bool cover, bool book = false) {
  PageLayout l;
  l.two_page_supported = true;
  l.is_two_page = two;
  l.two_page_cover = cover;
  l.is_book_mode = book;
  return l;
}

RoomView room(std::optional<std::string> presenter, std::optional<PageLayout> reported = std::nullopt) {
  return RoomView{true, std::move(presenter), "me", reported};
}

TEST(PageViewRoles, RoleAndEffectiveLayout) {
  struct Case {
    const char* name;
    RoomView room;
    bool following;
    bool presenting_two;
    canvas::TwoPageGate gate;
    PageViewRole role;
    Effective shown;
  };
  // Both own settings are on, so a row that expects Single or the cover off can only have got it
  // through the role.
  PageViewState base;
  base.own_page_view_mode = PageViewMode::TwoPage;
  base.cover_page = true;
  // A follower carries the reported layout only while someone presents: with a report held but no
  // presenter the role is an empty Follower and single pages show. For a presenter the gate
  // decides: Wait leaves spreads on screen, while Downgrade shows Single although
  // presenting_two_page is still true.
  const Case cases[] = {
      {"alone", RoomView{}, false, false, canvas::Allow{}, role::Own{}, {PageViewMode::TwoPage, true}},
      {"room, nobody presents",
       room(std::nullopt),
       false,
       false,
       canvas::Allow{},
       role::Own{},
       {PageViewMode::TwoPage, true}},
      {"someone else presents, not followed",
       room("ben"),
       false,
       false,
       canvas::Allow{},
       role::Own{},
       {PageViewMode::TwoPage, true}},
      {"follower of spreads with cover off",
       room("ben", layout(true, false)),
       true,
       false,
       canvas::Allow{},
       role::Follower{layout(true, false)},
       {PageViewMode::TwoPage, false}},
      {"follower of a book",
       room("ben", layout(true, false, true)),
       true,
       false,
       canvas::Allow{},
       role::Follower{layout(true, false, true)},
       {PageViewMode::Book, false}},
      {"follower without a report",
       room("ben"),
       true,
       false,
       canvas::Allow{},
       role::Follower{},
       {PageViewMode::Single, true}},
      {"follower after the presenter left, a report still held",
       room(std::nullopt, layout(true, false)),
       true,
       false,
       canvas::Allow{},
       role::Follower{},
       {PageViewMode::Single, true}},
      {"presenter of spreads",
       room("me"),
       false,
       true,
       canvas::Wait{},
       role::Presenter{true, canvas::Wait{}},
       {PageViewMode::TwoPage, true}},
      {"presenter blocked",
       room("me"),
       false,
       true,
       canvas::Downgrade{{"cleo"}},
       role::Presenter{true, canvas::Downgrade{{"cleo"}}},
       {PageViewMode::Single, true}},
      {"presenter of single pages",
       room("me"),
       false,
       false,
       canvas::Allow{},
       role::Presenter{false, canvas::Allow{}},
       {PageViewMode::Single, true}},
  };
  for (const Case& c : cases) {
    PageViewState s = base;
    s.following_presenter = c.following;
    s.presenting_two_page = c.presenting_two;
    s.two_page_gate = c.gate;
    EXPECT_TRUE(page_view_role(s, c.room) == c.role) << c.name;
    EXPECT_EQ(effective_view(s, c.room), c.shown) << c.name;
  }
}

TEST(PageViewRoles, ChoosingAndToggling) {
  PageViewState s;
  EXPECT_TRUE(toggle_page_view_mode(s, RoomView{}));
  EXPECT_EQ(s.own_page_view_mode, PageViewMode::TwoPage);
  // From Book the toggle must go to Single, not on to TwoPage as it does from Single.
  s.own_page_view_mode = PageViewMode::Book;
  EXPECT_TRUE(toggle_page_view_mode(s, RoomView{}));
  EXPECT_EQ(s.own_page_view_mode, PageViewMode::Single) << "a book toggles to single pages";

  // A refused toggle must leave the own setting alone too, or the change would surface once
  // following ends.
  PageViewState follower;
  follower.following_presenter = true;
  EXPECT_FALSE(toggle_page_view_mode(follower, room("ben", layout(false, false))));
  EXPECT_EQ(follower.own_page_view_mode, PageViewMode::Single);

  // A presenter's choice is the room's layout, not the user's own setting.
  PageViewState presenter;
  EXPECT_FALSE(choose_page_view_mode(presenter, room("me"), PageViewMode::TwoPage));
  EXPECT_TRUE(presenter.presenting_two_page);
  EXPECT_EQ(presenter.own_page_view_mode, PageViewMode::Single);
  // While someone cannot show spreads, a presenter cannot turn them on.
  PageViewState waiting;
  // Wait blocks only the switch to spreads here; in the table above, spreads already presented
  // stay shown under the same gate.
  waiting.two_page_gate = canvas::Wait{};
  EXPECT_FALSE(choose_page_view_mode(waiting, room("me"), PageViewMode::TwoPage));
  EXPECT_FALSE(waiting.presenting_two_page);
}

TEST(PageViewRoles, LayoutIsPublishedOnChangeAndEveryFiveSeconds) {
  PageViewState s;
  s.own_page_view_mode = PageViewMode::TwoPage;
  const RoomView r = room("me");
  auto first = tick_room_page_layout(s, r, canvas::Allow{}, 1000);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->is_two_page) << "presenting starts with the own spreads";
  EXPECT_TRUE(first->two_page_supported);
  // Counted from the first publish at 1000, this is 4999 ms and one short; 6000 makes exactly 5000
  // and is due, so the limit itself counts.
  EXPECT_FALSE(tick_room_page_layout(s, r, canvas::Allow{}, 5999).has_value());
  EXPECT_TRUE(tick_room_page_layout(s, r, canvas::Allow{}, 6000).has_value()) << "the heartbeat";
  // The flag forces a publish 1 ms after the heartbeat. The tick that serves it must clear it, or
  // the call at 6002 would publish again.
  s.republish_layout = true;
  EXPECT_TRUE(tick_room_page_layout(s, r, canvas::Allow{}, 6001).has_value());
  EXPECT_FALSE(s.republish_layout);
  EXPECT_FALSE(tick_room_page_layout(s, r, canvas::Allow{}, 6002).has_value());

  // Someone joins who cannot show spreads: single pages at once, with the notice.
  auto fallback = tick_room_page_layout(s, r, canvas::Downgrade{{"Cleo"}}, 6100);
  // Only 100 ms have passed since the heartbeat at 6000, so it is the changed layout that causes
  // this publish, not the interval.
  ASSERT_TRUE(fallback.has_value());
  EXPECT_FALSE(fallback->is_two_page);
  EXPECT_FALSE(s.presenting_two_page);
  ASSERT_TRUE(s.status.has_value());
  EXPECT_EQ(*s.status, canvas::two_page_downgrade_notice("Cleo"));
  // The equality above would also hold for a notice that left the name out, so the name is looked
  // for separately.
  EXPECT_NE(s.status->find("Cleo"), std::string::npos);

  // Out of the room nothing is published and presenting ends.
  EXPECT_FALSE(tick_room_page_layout(s, RoomView{}, canvas::Allow{}, 20000).has_value());
  // By 20000 a heartbeat would be long overdue, so the empty result comes from being out of the
  // room and not from the timing.
  EXPECT_FALSE(s.presenting);
}

}  // namespace
}  // namespace client::canvas::page_view
