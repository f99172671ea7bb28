#pragma once
// One recent document or room, and the server's form of a recent room.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/json.hpp"

namespace client::history {

enum class ItemType { LocalPdf, RemoteRoom };
TESSALINE_ENUM(ItemType, LocalPdf, RemoteRoom)

struct HistoryItem {
  std::string id;  // file path, or room code
  ItemType item_type = ItemType::LocalPdf;
  std::uint64_t last_accessed = 0;  // unix seconds; the sort key
  std::vector<std::string> tags;
  std::optional<float> zoom_factor;
  std::optional<std::string> owner;
  std::optional<std::string> name;
  bool hosted = false;
  bool archived = false;
  std::vector<std::string> members;
  std::optional<std::array<std::uint8_t, 3>> blank_color;
  std::optional<std::string> owner_name;
  std::int64_t created_ms = 0;
  TESSALINE_RECORD(HistoryItem, id, item_type, last_accessed, tags, zoom_factor, owner, name, hosted, archived, members,
                   blank_color, owner_name, created_ms)
  TESSALINE_FIELD_OPTIONS(base::defaulted("hosted"), base::defaulted("archived"), base::defaulted("members"),
                          base::defaulted("created_ms"), base::hooked("item_type"))
  bool operator==(const HistoryItem&) const = default;
  // An entry is read from an object only, and its kind from its name as a string only
  // (history_json.cpp): any other form is a value of the wrong type.
  static bool tessaline_json_read(base::json::Cursor& c, HistoryItem& out);
  static bool tessaline_json_field(base::json::Cursor& c, HistoryItem& out, std::string_view key);
};

// One room of the server's list of recent rooms; kept in memory only.
struct RemoteRecentRoom {
  std::string room_code;
  std::string joined_as;
  std::vector<std::string> members;
  std::optional<std::string> room_name;
  std::optional<std::string> owner_name;
  std::int64_t last_joined_ms = 0;
  std::int64_t created_ms = 0;
  bool hosted = false;
  bool archived = false;
  TESSALINE_RECORD(RemoteRecentRoom, room_code, joined_as, members, room_name, owner_name, last_joined_ms, created_ms,
                   hosted, archived)
  bool operator==(const RemoteRecentRoom&) const = default;

  HistoryItem to_item() const;
  static RemoteRecentRoom from_item(const HistoryItem& item);
};

}  // namespace client::history
