/*
 * Checks the activity screen in two ways: its text and size helpers are called directly, and whole
 * views are rendered in a test harness. A view borrows the search text through a pointer, so each
 * test keeps that string alive for as long as it draws. What was drawn is judged by counting the
 * vertices of one exact colour over the 1280 by 800 area, so frames are run until the fades are
 * over before anything is counted.
 */
#include "client/src/ui/activity/activity_screen.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/color.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::ui::activity {
namespace {

namespace af = client::activity_feed;

TEST(ActivityScreen, TextsAndSizes) {
  EXPECT_EQ(comment_count_text(1), "1 comment");
  EXPECT_EQ(comment_count_text(3), "3 comments");
  EXPECT_EQ(room_count_text(0), "No comments yet");
  {
    // Comment times are in UTC, whatever the machine's zone.
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer that getenv returned. After
    // this, old is used just to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    EXPECT_EQ(comment_time_text(0), "00:00 Jan 01");
    EXPECT_EQ(comment_time_text(1'700'000'000'000), "22:13 Nov 14");
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
    // This zone is nine hours ahead of UTC, so a conversion to local time would give 09:00 here.
    EXPECT_EQ(comment_time_text(0), "00:00 Jan 01");
    EXPECT_EQ(comment_time_text(1'700'000'000'000), "22:13 Nov 14");
    // A time too far away to be shown gives an empty text.
    EXPECT_EQ(comment_time_text(INT64_MAX), "");
    // The environment belongs to the whole process, so the zone is put back, or removed if there
    // was none, for the tests that run after this one.
    if (old)
      ::setenv("TZ", saved.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  EXPECT_FLOAT_EQ(rooms_column_width(624), 228);
  EXPECT_FLOAT_EQ(rooms_column_width(2000), 380);
  ActivityView v;
  v.selected_room = "abc123";
  v.groups = {af::RoomFeedGroup{"ABC123", "Quartet", {}, 0, false}};
  // The selected code and the group's code differ in case and still match, so the group's title is
  // used.
  EXPECT_EQ(selected_room_label(v), "Quartet");
  v.groups.clear();
  // With no group to name the room, the label is built from the code as it was selected.
  EXPECT_EQ(selected_room_label(v), "Room abc123");
}

TEST(ActivityScreen, FramesWithoutInputAskForNothing) {
  theme::testing::Harness h;
  std::string search;
  ActivityView empty{.search = &search};
  ActivityView full{.person = std::string("bob"),
                    .rooms = {af::SharedRoomRow{"R1", "Trio", 2, 5}},
                    .groups = {af::RoomFeedGroup{"R1",
                                                 "Trio",
                                                 {af::FeedCommentItem{af::source::Room{std::nullopt, "R1"}, "c1", "bob",
                                                                      std::string(200, 'x'), 5}},
                                                 5,
                                                 false}},
                    .search = &search,
                    .width_class = 2,
                    .has_more = true};
  for (ActivityView* v : {&empty, &full}) {
    // The variable starts out holding an action, so the check below passes only if render really
    // ran and returned nothing.
    std::optional<ActivityAction> got = ActivityAction(action::Back{});
    h.frame([&] { got = render(*v); });
    EXPECT_FALSE(got.has_value());
  }
}

// Each comment row of a group starts with its fret inlay: one dot, and two at the twelfth fret
// (the fifth row).
TEST(ActivityScreen, CommentRowsCarryTheirFretInlays) {
  theme::testing::Harness h;
  std::string search;
  const auto group = [](std::size_t n) {
    af::RoomFeedGroup g{"R1", "Trio", {}, 5, false};
    for (std::size_t i = 0; i < n; ++i)
      g.items.push_back(af::FeedCommentItem{af::source::Room{std::nullopt, "R1"}, "c" + std::to_string(i), "bob",
                                            "hello", 5});
    return g;
  };
  const theme::Color32 inlay = theme::scale_linear(theme::tokens_for(theme::AppTheme::SonataGold).text, 70.0f / 255.0f);
  const auto inlay_vertices = [&](std::size_t comments) {
    ActivityView v{.groups = {group(comments)}, .search = &search, .width_class = 2};
    // Thirty frames of 0.1 s make three seconds. A dot still fading in would have another alpha
    // and would not be counted as this colour.
    for (int i = 0; i < 30; ++i) h.frame([&] { render(v); }, 0.1f);  // past the entrance fades
    return theme::testing::vertices_in(inlay, {0, 0}, {1280, 800});
  };
  // The vertices of one dot are measured instead of written down, so the test does not depend on
  // how finely a circle is drawn. The count must be above zero, or the comparisons below would
  // hold with nothing drawn.
  const int one_dot = inlay_vertices(1);
  ASSERT_GT(one_dot, 0);
  EXPECT_EQ(inlay_vertices(4), 4 * one_dot);
  // Four rows with one dot and a fifth with two make six dots.
  EXPECT_EQ(inlay_vertices(5), 6 * one_dot);
}

// With nothing to show, the empty state's square holds a small rosette (radius 34, opacity 0.28):
// its outer ring is drawn in the theme's ring colour at alpha 71.
TEST(ActivityScreen, TheEmptyStateHoldsASmallRosette) {
  theme::testing::Harness h;
  std::string search;
  ActivityView v{.search = &search, .width_class = 2};
  for (int i = 0; i < 30; ++i) h.frame([&] { render(v); }, 0.1f);
  // The opacity of 0.28 times 255 is 71.4, which gives the alpha of 71.
  const theme::Color32 ring = theme::from_unmultiplied(28, 21, 13, 71);  // SonataGold's outer ring
  EXPECT_GT(theme::testing::vertices_in(ring, {0, 0}, {1280, 800}), 0);
}

}  // namespace
}  // namespace client::ui::activity
