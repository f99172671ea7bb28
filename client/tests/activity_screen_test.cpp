#include "client/src/ui/activity/activity_screen.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/tests/theme_harness.hpp"

namespace client::ui::activity {
namespace {

namespace af = client::activity_feed;

TEST(ActivityScreen, TextsAndSizes) {
  EXPECT_EQ(comment_count_text(1), "1 comment");
  EXPECT_EQ(comment_count_text(3), "3 comments");
  EXPECT_EQ(room_count_text(0), "No comments yet");
  {
    // Comment times are on the user's clock.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    EXPECT_EQ(comment_time_text(0), "00:00 Jan 01");
    EXPECT_EQ(comment_time_text(1'700'000'000'000), "22:13 Nov 14");
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
    EXPECT_EQ(comment_time_text(0), "09:00 Jan 01");
    EXPECT_EQ(comment_time_text(1'700'000'000'000), "07:13 Nov 15");
    EXPECT_EQ(comment_time_text(INT64_MAX), "");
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
  EXPECT_EQ(selected_room_label(v), "Quartet");
  v.groups.clear();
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
    std::optional<ActivityAction> got = ActivityAction(action::Back{});
    h.frame([&] { got = render(*v); });
    EXPECT_FALSE(got.has_value());
  }
}

}  // namespace
}  // namespace client::ui::activity
