#pragma once
// Every comment the user can see across their own scores and the rooms they have been in,
// gathered for the activity page: loaded from the local scores' sidecars and the per-room comment
// cache, de-duplicated, filtered (own comments, one person, a search text), newest first, grouped
// by room or score, with previews and the rooms shared with one person. Stateless: the page
// rebuilds the feed every frame it draws.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/src/history/history_item.hpp"
#include "client/src/model/comment_data.hpp"

namespace client::activity_feed {

namespace source {
struct Local {
  std::string path;
  std::string title;
  bool operator==(const Local&) const = default;
};
struct Room {
  std::optional<std::string> name;
  std::string code;
  bool operator==(const Room&) const = default;
};
}  // namespace source
using FeedSource = std::variant<source::Local, source::Room>;

struct FeedCommentItem {
  FeedSource source;
  std::string comment_id;
  std::string author;
  std::string text;
  int64_t timestamp = 0;
  std::array<float, 2> pos{0, 0};
  uint16_t page_index = 0;
  bool operator==(const FeedCommentItem&) const = default;
};

struct RoomFeedGroup {
  std::string key;
  std::string title;
  std::vector<FeedCommentItem> items;
  int64_t latest = 0;
  bool is_local = false;
};

struct SharedRoomRow {
  std::string code;
  std::string title;
  std::size_t comment_count = 0;
  int64_t latest = 0;
  bool operator==(const SharedRoomRow&) const = default;
};

// What a local score's sidecar holds of comments: the comments in map order and the private ids.
struct SidecarComments {
  std::vector<model::CommentData> comments;
  std::set<std::string> private_comments;
};
// Reads and decodes the sidecar at a path; none when it is missing or damaged.
using SidecarReader = std::function<std::optional<SidecarComments>(const std::string& sidecar_path)>;

struct ActivityFeedManager {
  static std::vector<FeedCommentItem> load_local_comments(const std::vector<history::HistoryItem>& items,
                                                          std::string_view username, const SidecarReader& read);
  static std::vector<FeedCommentItem> load_room_comments(
      const std::vector<history::HistoryItem>& items,
      const std::map<std::string, std::vector<model::CommentData>>& cache);
  static std::vector<FeedCommentItem> filter_feed(const std::vector<FeedCommentItem>& items, std::string_view search,
                                                  const std::optional<std::string>& person,
                                                  const std::vector<std::string>& person_rooms,
                                                  std::string_view username, bool include_own);
  static std::vector<FeedCommentItem> dedupe_by_id(std::vector<FeedCommentItem> items);
  static std::string source_key(const FeedCommentItem& item);
  static std::vector<FeedCommentItem> in_room(const std::vector<FeedCommentItem>& items, std::string_view code);
  static std::vector<RoomFeedGroup> group_by_room(const std::vector<FeedCommentItem>& items);
  static std::vector<SharedRoomRow> shared_room_rows(const std::vector<std::string>& codes,
                                                     const std::vector<history::HistoryItem>& items,
                                                     const std::vector<FeedCommentItem>& feed);
  static std::pair<std::string, bool> preview_text(std::string_view text, std::size_t max_chars);
};

// Equal when only the letters A to Z differ in case (room codes are compared so).
bool equal_ascii_ci(std::string_view a, std::string_view b);

// The sidecar of a PDF: its path with the extension replaced by "zorv".
std::string sidecar_path_for(const std::string& pdf_path);

}  // namespace client::activity_feed
