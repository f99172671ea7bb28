#pragma once
// The user activity page over the activity screen: its state for the run of the program, the view
// of one frame (the comments of the local scores and of the rooms kept in the caches, filtered,
// limited and grouped, with the rooms in common with one person) and what its answers do.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/src/activity_feed/activity_feed.hpp"
#include "client/src/model/connected_user_record.hpp"
#include "client/src/ui/activity/activity_screen.hpp"

namespace client::rooms::activity_page {

inline constexpr std::size_t kPageStep = 20;

using CommentCache = std::map<std::string, std::vector<model::CommentData>>;

struct ActivityPageState {
  // Closed; or open for everyone (an empty person) or for one person.
  std::optional<std::optional<std::string>> page;
  std::string search;
  std::size_t limit = kPageStep;
  std::optional<std::string> chosen_room;
  std::set<std::string> expanded;
  bool include_mine = true;
};

// Opens the page for a person or for everyone: the search emptied, 20 comments, no room chosen;
// the expanded comments and the "Mine" switch are kept.
void show(ActivityPageState& s, std::optional<std::string> person);

struct ActivityInputs {
  const std::vector<history::HistoryItem>& items;
  const std::string& username;
  const std::vector<model::ConnectedUserRecord>& connected;
  const CommentCache& saved_cache;  // the settings' copy
  const CommentCache& live_cache;   // kept while in a room; wins over the saved one
  activity_feed::SidecarReader read_sidecar;
};

// The saved cache with every entry of the live one put over it.
CommentCache merged_cache(const CommentCache& saved, const CommentCache& live);
// The rooms shared with a person: their record's rooms, the cached rooms they commented in and
// the rooms of the history they own or are a member of, each once (codes compared ignoring case).
std::vector<std::string> person_rooms(const std::string& person, const ActivityInputs& in, const CommentCache& cache);

// The screen's view for this frame. The search text is handed to the screen through the view,
// which edits it in place.
ui::activity::ActivityView build_view(ActivityPageState& s, const ActivityInputs& in, std::uint8_t width_class);

// What an answer asks of the application beyond the page's own state.
struct Outcome {
  std::optional<std::string> enter_room;              // join this room
  std::optional<std::filesystem::path> open_score;    // open this local score
  std::optional<std::uint16_t> page_index;            // make this the current page
  std::optional<std::array<float, 2>> pin;            // and bring this point of it into view
  std::optional<float> zoom;                          // the zoom the room's history item remembers
  bool operator==(const Outcome&) const = default;
};
Outcome apply(ActivityPageState& s, const ui::activity::ActivityAction& a, const std::vector<history::HistoryItem>& items);

// A sidecar reader over the files on disk.
activity_feed::SidecarReader disk_sidecars();

}  // namespace client::rooms::activity_page
