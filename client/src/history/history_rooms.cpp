// The history manager's changes to the account's rooms and to the people met in rooms.
#include "client/src/history/history.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/src/ascii.hpp"
#include "base/src/text_space.hpp"

namespace client::history {

namespace {

// The most people kept in connected_users; record_user_interaction sorts first and cuts to this
// length after, so the longest unseen drop out.
constexpr std::size_t kConnectedUsers = 20;

}  // namespace

using base::equal_ignoring_ascii_case;

// Returns true when the remembered rooms may stay: no account is recorded yet, or it is the same
// one apart from ASCII case. Otherwise the RemoteRoom items go and the documents stay. With "Anna"
// recorded and "anna" given, the rooms stay and the recorded spelling becomes "anna".
bool HistoryManager::adopt_rooms_for(std::string_view account) {
  bool keep = !config.rooms_account || equal_ignoring_ascii_case(*config.rooms_account, account);
  if (!keep) {
    auto& items = config.items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const HistoryItem& i) { return i.item_type == ItemType::RemoteRoom; }),
                items.end());
  }
  config.rooms_account = std::string(account);
  save();
  return keep;
}

void HistoryManager::forget_account_rooms() {
  auto& items = config.items;
  items.erase(std::remove_if(items.begin(), items.end(),
                             [](const HistoryItem& i) { return i.item_type == ItemType::RemoteRoom; }),
              items.end());
  // With no account recorded, the next adopt_rooms_for keeps the rooms listed by then, whichever
  // account it is given.
  config.rooms_account.reset();
  save();
}

std::vector<RemoteRecentRoom> HistoryManager::remote_rooms() const {
  std::vector<RemoteRecentRoom> out;
  for (const auto& item : config.items)
    if (item.item_type == ItemType::RemoteRoom) out.push_back(RemoteRecentRoom::from_item(item));
  return out;
}

HistoryItem RemoteRecentRoom::to_item() const {
  HistoryItem item;
  item.id = room_code;
  item.item_type = ItemType::RemoteRoom;
  // Whole seconds, rounded down: 1999 ms is stored as 1. A negative time becomes 0, because a cast
  // to the unsigned field would make it a huge one.
  item.last_accessed = last_joined_ms < 0 ? 0 : static_cast<std::uint64_t>(last_joined_ms / 1000);
  if (!joined_as.empty()) item.owner = joined_as;
  // A blank name leaves the item without one.
  if (room_name && !base::is_blank(*room_name)) item.name = room_name;
  item.hosted = hosted;
  item.archived = archived;
  item.members = members;
  item.owner_name = owner_name;
  item.created_ms = created_ms;
  return item;
}

RemoteRecentRoom RemoteRecentRoom::from_item(const HistoryItem& item) {
  RemoteRecentRoom r;
  r.room_code = item.id;
  // A missing owner reads as an empty string, which to_item turns back into no owner.
  r.joined_as = item.owner.value_or("");
  r.room_name = item.name;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The limit is tested before multiplying, so the product always fits a signed 64-bit value;
  // larger times become the maximum. A stored 1 comes back as 1000 ms.
  r.last_joined_ms = item.last_accessed > kMax / 1000 ? std::numeric_limits<std::int64_t>::max()
                                                      : static_cast<std::int64_t>(item.last_accessed * 1000);
  r.hosted = item.hosted;
  r.archived = item.archived;
  return r;
}

void HistoryManager::record_user_interaction(std::string_view username, std::string_view room_code) {
  std::string name = trim_white_space(username);
  if (name.empty()) return;
  // The user's own name is never added.
  if (equal_ignoring_ascii_case(name, config.username)) return;
  const std::uint64_t now = now_secs ? now_secs() : unix_now_secs();
  auto& users = config.connected_users;
  auto it = std::find_if(users.begin(), users.end(), [&](const model::ConnectedUserRecord& u) {
    return equal_ignoring_ascii_case(u.username, name);
  });
  if (it != users.end()) {
    it->last_connected = now;
    // A room code is listed once per person, ignoring ASCII case; an empty code refreshes only the
    // time.
    if (!room_code.empty() && std::none_of(it->shared_rooms.begin(), it->shared_rooms.end(), [&](const std::string& r) {
          return equal_ignoring_ascii_case(r, room_code);
        }))
      it->shared_rooms.emplace_back(room_code);
  } else {
    model::ConnectedUserRecord rec;
    rec.username = name;
    rec.last_connected = now;
    if (!room_code.empty()) rec.shared_rooms.emplace_back(room_code);
    users.push_back(std::move(rec));
  }
  std::stable_sort(users.begin(), users.end(),
                   [](const auto& a, const auto& b) { return a.last_connected > b.last_connected; });
  if (users.size() > kConnectedUsers) users.resize(kConnectedUsers);
  save();
}

}  // namespace client::history
