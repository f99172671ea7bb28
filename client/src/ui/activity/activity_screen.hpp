#pragma once
// The activity page: a header (back to the dashboard, the "Mine" switch, the search field), a
// banner naming whose activity it is, the rooms in common with a person, and the feed's comments
// grouped by room or score. Immediate mode: it keeps nothing and returns at most one action a
// frame, which the page applies.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "client/src/activity_feed/activity_feed.hpp"

namespace client::ui::activity {

struct ActivityView {
  std::optional<std::string> person;
  std::optional<std::string> selected_room;
  std::vector<activity_feed::SharedRoomRow> rooms;
  std::vector<activity_feed::RoomFeedGroup> groups;
  std::set<std::string> expanded;
  std::string* search = nullptr;  // edited in place
  uint8_t width_class = 0;        // 0 narrow, 1 medium, 2 wide
  bool has_more = false;
  bool include_mine = false;
};

namespace action {
struct Back {};
struct ToggleMine {};
struct LoadMore {};
struct ToggleExpanded {
  std::string comment_id;
};
struct OpenComment {
  activity_feed::FeedSource source;
  std::array<float, 2> pos;
  uint16_t page_index;
};
struct SelectRoom {
  std::optional<std::string> code;
};
struct EnterRoom {
  std::string code;
};
}  // namespace action
using ActivityAction = std::variant<action::Back, action::ToggleMine, action::LoadMore, action::ToggleExpanded,
                                    action::OpenComment, action::SelectRoom, action::EnterRoom>;

std::optional<ActivityAction> render(ActivityView& view);

// Texts and sizes of the page, for the blocks and their tests.
std::string comment_count_text(std::size_t n);    // "1 comment", "{} comments"
std::string room_count_text(std::size_t n);       // "No comments yet", "1 comment", "{} comments"
std::string comment_time_text(int64_t unix_ms);   // "%H:%M %b %d" in local time; empty outside the dates
float rooms_column_width(float available_width);  // min(0.38 × (w − 24), 380)
std::string selected_room_label(const ActivityView& view);

}  // namespace client::ui::activity
