#pragma once
// The teacher's own rooms, for assigning a room to a new student: which rooms count, their order,
// the search over names, codes, tags and when they were last used, and the "Today" / "3 days ago"
// day text.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/history/history_item.hpp"
#include "client/src/rooms/roster_window.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::rooms::roster_ui {

// Hosted, not archived rooms of the history: most recently used first, then by code.
std::vector<const history::HistoryItem*> owned_rooms(const std::vector<history::HistoryItem>& items);
std::string relative_day(std::uint64_t t, std::uint64_t now);
bool matches_room_query(const history::HistoryItem& room, std::string_view query, std::uint64_t now);
// The rooms as the roster window's filter sees them.
std::vector<OwnedRoom> as_owned(const std::vector<const history::HistoryItem*>& rooms);

inline constexpr std::string_view kNoOwnedRooms = "You don't own any rooms yet. Share a score to create one.";
inline constexpr std::string_view kNoRoomsMatch = "No rooms match.";

// Where the picker drew its parts in the last frame, and the codes of the rows shown (for tests).
struct OwnedRoomsPickerLayout {
  theme::Rect search;
  std::vector<std::pair<std::string, theme::Rect>> rows;  // room code, row
  std::vector<std::string> texts;
};

// The list of the teacher's rooms under the new student's room field: a search over name, code,
// tag and when the room was last used (`now` in unix seconds), then one row per matching room; a
// click writes the room's code into the form. Draws into the current toolkit window.
void owned_rooms_picker(NewStudentForm& form, std::string& query, const std::vector<const history::HistoryItem*>& rooms,
                        std::uint64_t now, OwnedRoomsPickerLayout* layout = nullptr);

}  // namespace client::rooms::roster_ui
