// The teacher's own rooms: which count, their order, the day text and the search.
#include <gtest/gtest.h>

#include "client/src/rooms/owned_rooms.hpp"
#include "client/tests/theme_harness.hpp"

#include <algorithm>

namespace client::rooms::roster_ui {
namespace {

using history::HistoryItem;
using history::ItemType;

// The defaults describe a room that counts, hosted and not archived, so a test spells out just the
// flag that should keep a room out.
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
  // This item is marked hosted but its item_type stays at the default, so being hosted is not
  // enough to get it listed.
  HistoryItem pdf;
  pdf.id = "/a.pdf";
  pdf.hosted = true;
  // The first two share the time 10 and are given in reverse, so the expected AAAAAA before BBBBBB
  // pins the order of ties. DDDDDD (not hosted) and EEEEEE (archived) carry the latest time, 99,
  // and would lead the list if they were let in.
  std::vector<HistoryItem> items{room("BBBBBB", 10), room("AAAAAA", 10), room("CCCCCC", 30), room("DDDDDD", 99, false),
                                 room("EEEEEE", 99, true, true), pdf};
  std::vector<std::string> ids;
  for (const auto* r : owned_rooms(items)) ids.push_back(r->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"CCCCCC", "AAAAAA", "BBBBBB"}));
}

TEST(OwnedRooms, DayTextAndSearch) {
  const std::uint64_t now = 1765962300;  // 2025-12-17 09:05 UTC
  EXPECT_EQ(relative_day(now - 10, now), "Today");
  // A time 500 seconds ahead of now still reads as today. Both values are unsigned, so a plain now
  // - at would wrap to a huge age here.
  EXPECT_EQ(relative_day(now + 500, now), "Today");
  EXPECT_EQ(relative_day(now - 86400, now), "Yesterday");
  EXPECT_EQ(relative_day(now - 3 * 86400, now), "3 days ago");
  // Eight days back is written as a date: 17 December less 8 days is 9 December.
  EXPECT_EQ(relative_day(now - 8 * 86400, now), "Dec 9, 2025");
  // At the top of the range the age is still zero, so the answer must come without adding to
  // either value.
  EXPECT_EQ(relative_day(UINT64_MAX, UINT64_MAX), "Today");
  // Three days before 17 December is the 14th, so the same room answers to "3 days" and to
  // "2025-12-14", besides its name, code and tag.
  HistoryItem r = room("STUDIO01", now - 3 * 86400, true, false, std::string("Wednesday Duo"), {"Piano"});
  for (const char* q : {"", " duo ", "studio", "3 days", "2025-12-14", "piano"})
    EXPECT_TRUE(matches_room_query(r, q, now)) << q;
  // "yesterday" fails because the day text of this room is "3 days ago", and "2024" because its
  // date lies in 2025.
  for (const char* q : {"violin", "yesterday", "2024"}) EXPECT_FALSE(matches_room_query(r, q, now)) << q;
}

}  // namespace

namespace {

// Compares whole texts, so a line that merely contains the wanted words does not count.
bool shows(const OwnedRoomsPickerLayout& l, std::string_view text) {
  return std::find(l.texts.begin(), l.texts.end(), text) != l.texts.end();
}
std::vector<std::string> codes(const OwnedRoomsPickerLayout& l) {
  std::vector<std::string> out;
  for (const auto& [code, r] : l.rows) out.push_back(code);
  return out;
}

// The picker under the new student's room field: the owned rooms in order, the search narrowing
// them, a click writing the room's code into the form, and its two empty texts.
TEST(OwnedRoomsPicker, RowsSearchAndAClickThatPicksTheRoom) {
  // Quartet was opened 90,000 seconds before this, a little over the 86,400 of one day, which is
  // what lets the query "yesterday" find it below.
  const std::uint64_t now = 1'766'000'000;
  const std::vector<HistoryItem> items = {room("DUO0000001", now - 100, true, false, "Duo Lab", {"piano"}),
                                          room("QUART00002", now - 90'000, true, false, "Quartet"),
                                          room("GONE000003", now, true, true, "Archived"),
                                          room("THEIRS0004", now, false, false, "Not mine")};
  // The picker gets this list already filtered and sorted. It holds pointers, not copies of the
  // items.
  const auto owned = owned_rooms(items);
  NewStudentForm form;
  std::string query;
  OwnedRoomsPickerLayout layout;
  theme::testing::Harness h;
  auto body = [&] {
    // Cleared on each frame, so that the rows and texts read afterwards were recorded by the
    // latest frame alone.
    layout = {};
    owned_rooms_picker(form, query, owned, now, &layout);
  };
  h.frame(body);
  EXPECT_EQ(codes(layout), (std::vector<std::string>{"DUO0000001", "QUART00002"}));
  ASSERT_EQ(layout.rows.size(), 2u);
  // The click lands on the rectangle recorded by the frame before; row 1 is Quartet, the older of
  // the two owned rooms.
  h.click({layout.rows[1].second.center().x, layout.rows[1].second.center().y}, body);
  EXPECT_EQ(form.room_code, "QUART00002");

  struct Case {
    const char* query;
    std::vector<std::string> rows;
  };
  // " PIANO " finds a tag despite its spaces and capitals, "yesterday" finds the day text, and
  // "quart" fits both the name and the code.
  for (const Case& c : {Case{" PIANO ", {"DUO0000001"}}, Case{"yesterday", {"QUART00002"}}, Case{"quart", {"QUART00002"}},
                        Case{"zzz", {}}}) {
    query = c.query;
    h.frame(body);
    EXPECT_EQ(codes(layout), c.rows) << c.query;
    // The no-match line must appear exactly when the search leaves no rows, so its absence is
    // checked for the other queries too.
    EXPECT_EQ(shows(layout, kNoRoomsMatch), c.rows.empty()) << c.query;
  }
  const std::vector<const HistoryItem*> none;
  auto empty_body = [&] {
    layout = {};
    owned_rooms_picker(form, query, none, now, &layout);
  };
  // The query is still "zzz" from the last case, yet without any owned room the picker gives the
  // text for having none.
  h.frame(empty_body);
  EXPECT_TRUE(shows(layout, kNoOwnedRooms));
  EXPECT_TRUE(layout.rows.empty());
}

}  // namespace
}  // namespace client::rooms::roster_ui
