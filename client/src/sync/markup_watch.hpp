#pragma once
// The sending side of arrival flashes: watching the annotation document for marks this
// participant has just made (by this author) and announcing each once as a
// MarkupArrivalFlash. The first look in a room only records what exists, so joining announces
// nothing; marks that arrived from others are absorbed unannounced after each remote update.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "client/src/sync/markup_flash.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/room_messages/markup_arrival_flash.hpp"

namespace client::sync::markup_flash {

// The watched maps, in order, and the kind each mark is announced as.
const std::vector<std::pair<std::string_view, std::string_view>>& watched_maps();
std::string_view kind_label(std::string_view map);

// The author of an annotation record: every record begins with its id and author texts.
std::optional<std::string> mark_author(std::span<const uint8_t> record);
// The wall clock in Unix milliseconds; 0 before 1970.
uint64_t unix_now_ms();

struct LocalMark {
  std::string kind;
  Point pos;
  uint16_t page_index = 0;
};

// Where a mark sits: its page and page-normalised position, from its map and record bytes.
using MarkAnchor =
    std::function<std::optional<std::pair<uint16_t, Point>>(std::string_view map, std::span<const uint8_t> record)>;

struct UnseenMark {
  std::string id;
  std::string map;
  std::vector<uint8_t> bytes;
};

struct LocalMarkWatch {
  std::set<std::string> seen;
  bool primed = false;
  // The local user's marks are those whose author is the display name or the user name (a blank
  // name is no one's).
  std::vector<LocalMark> observe(const std::vector<UnseenMark>& marks, std::string_view display_name,
                                 std::string_view user_name, const std::vector<std::string>& skip_ids,
                                 const MarkAnchor& anchor);
};

// Per look, the work follows what changed since the last one: the document tells the watch the
// keys each transaction touched, and only those are looked at. The first look in a room records
// what exists (one pass over the marks); a room busy with others' marks costs each look only the
// keys its updates brought.
struct MarkupArrivalWatch {
  LocalMarkWatch watch;
  // The keys of the watched maps changed since the last look, by map; filled by the document.
  std::shared_ptr<std::map<std::string, std::set<std::string>>> changed;
  // The document the watch listens to (its address and client id tell a new one).
  const platform::crdt::Doc* listened = nullptr;
  uint64_t listened_client = 0;
  // How many marks the looks after the first have read from the document, for the tests that
  // hold the work of a look to what changed.
  uint64_t marks_read = 0;
  // The messages name the local user by `user`, the display name; the local user's marks are
  // found by it and by `user_name`, the settings' user name.
  std::vector<shared::room_messages::MarkupArrivalFlash> announce(platform::crdt::Doc& doc,
                                                                  const std::string& room_code, const std::string& user,
                                                                  std::string_view user_name,
                                                                  const std::vector<std::string>& skip_ids,
                                                                  uint64_t now, const MarkAnchor& anchor);
  // What changed since the last look, apart from the marks being drawn, is taken as seen: the
  // marks an update from the room brought.
  void absorb(const platform::crdt::Doc& doc, const std::vector<std::string>& skip_ids);
  void reset();

 private:
  void listen(platform::crdt::Doc& doc);
};

}  // namespace client::sync::markup_flash
