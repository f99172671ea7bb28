#pragma once
// The teacher's own rooms, for assigning a room to a new student: which rooms count, their order,
// the search over names, codes, tags and when they were last used, and the "Today" / "3 days ago"
// day text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/history/history_item.hpp"
#include "client/src/rooms/roster_window.hpp"

namespace client::rooms::roster_ui {

// Hosted, not archived rooms of the history: most recently used first, then by code.
std::vector<const history::HistoryItem*> owned_rooms(const std::vector<history::HistoryItem>& items);
std::string relative_day(std::uint64_t t, std::uint64_t now);
bool matches_room_query(const history::HistoryItem& room, std::string_view query, std::uint64_t now);
// The rooms as the roster window's filter sees them.
std::vector<OwnedRoom> as_owned(const std::vector<const history::HistoryItem*>& rooms);

}  // namespace client::rooms::roster_ui
