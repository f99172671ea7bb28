// The teacher's own rooms: which count, their order, the day text and the search.
#include <gtest/gtest.h>

#include "client/src/rooms/owned_rooms.hpp"

namespace client::rooms::roster_ui {
namespace {

using history::HistoryItem;
using history::ItemType;

HistoryItem room(std::string id, std::uint64_t at, bool hosted = true, bool archived = false,
                 std::optional<std::string> name = std::nullopt, std::vector<std::string> tags = {}) {
  HistoryItem h;
  h.id = std::move(id);
  h.item_type = ItemType::RemoteRoom;
  h.last_accessed = at;
  h.hosted = hosted;
  h.archived = archived;
  h.name = std::move(name);
  h.tags = std::move(tags);
  return h;
}

TEST(OwnedRooms, OnlyHostedLiveRoomsMostRecentFirst) {
  HistoryItem pdf;
  pdf.id = "/a.pdf";
  pdf.hosted = true;
  std::vector<HistoryItem> items{room("BBBBBB", 10), room("AAAAAA", 10), room("CCCCCC", 30), room("DDDDDD", 99, false),
                                 room("EEEEEE", 99, true, true), pdf};
  std::vector<std::string> ids;
  for (const auto* r : owned_rooms(items)) ids.push_back(r->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"CCCCCC", "AAAAAA", "BBBBBB"}));
}

TEST(OwnedRooms, DayTextAndSearch) {
  const std::uint64_t now = 1765962300;  // 2025-12-17 09:05 UTC
  EXPECT_EQ(relative_day(now - 10, now), "Today");
  EXPECT_EQ(relative_day(now + 500, now), "Today");
  EXPECT_EQ(relative_day(now - 86400, now), "Yesterday");
  EXPECT_EQ(relative_day(now - 3 * 86400, now), "3 days ago");
  EXPECT_EQ(relative_day(now - 8 * 86400, now), "Dec 9, 2025");
  EXPECT_EQ(relative_day(UINT64_MAX, UINT64_MAX), "Today");
  HistoryItem r = room("STUDIO01", now - 3 * 86400, true, false, std::string("Wednesday Duo"), {"Piano"});
  for (const char* q : {"", " duo ", "studio", "3 days", "2025-12-14", "piano"})
    EXPECT_TRUE(matches_room_query(r, q, now)) << q;
  for (const char* q : {"violin", "yesterday", "2024"}) EXPECT_FALSE(matches_room_query(r, q, now)) << q;
}

}  // namespace
}  // namespace client::rooms::roster_ui
