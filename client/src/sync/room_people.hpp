#pragma once
// What the files that show a room read of its connection, and the ending of it, without the
// session's own fields: whether the user may only view, who asks to present, who is present, and
// letting the connection go (client/src/sync/room_session.hpp has the rest).
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace client::sync {

struct RoomSession;

// The room lets this user only view the score (the link's flag, asked without the network
// thread's header).
bool read_only(const RoomSession& session);
// The participants asking the host to present, as (id, name), oldest first.
std::vector<std::pair<std::string, std::string>> presenter_requests(const RoomSession& session);
// Lets the connection go: the network thread sends what was queued, closes and ends by itself
// (nobody waits for it), and the state vector sent is forgotten.
void disconnect(RoomSession& session);

// The local name (left out when empty) and the names present, without repeats, in byte order.
template <class Instant>
std::vector<std::string> get_connected_users(const std::string& local, const std::map<std::string, Instant>& presence) {
  std::vector<std::string> out;
  if (!local.empty()) out.push_back(local);
  for (const auto& [name, _] : presence)
    if (name != local) out.push_back(name);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace client::sync
