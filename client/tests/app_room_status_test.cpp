// The rooms' pure helpers that the application's frame relies on: where the room status is asked
// for, and which invitations are new since the last poll.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/src/app/rooms.hpp"

namespace client::app {
namespace {

TEST(AppFrame, RoomStatusUrl) {
  auto env = [](std::map<std::string, std::string> m) {
    return [m](const char* n) -> std::optional<std::string> {
      auto it = m.find(n);
      return it == m.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  };
  EXPECT_EQ(room_status_url(env({}), true), "http://127.0.0.1:9/status");
  EXPECT_EQ(room_status_url(env({{"STATUS_SERVER_URL", "http://s/x"}}), true), "http://s/x");
  EXPECT_EQ(room_status_url(env({{"STATUS_SERVER_URL", "http://s/x"}}), false), "http://s/x");
  EXPECT_EQ(room_status_url(env({{"CRDT_SERVER_URL", "wss://host/ws/"}}), false), "http://host:8082/status");
  EXPECT_EQ(room_status_url(env({{"CRDT_SERVER_URL", "ws://host:8080/"}}), false), "http://host:8082/status");
  EXPECT_EQ(room_status_url(env({}), false), "https://tessaline.app/api/rooms/status");
}

TEST(AppFrame, NewlyArrivedInvitations) {
  struct Inv {
    std::uint64_t id;
  };
  std::set<std::uint64_t> seen;
  EXPECT_TRUE(newly_arrived(seen, std::vector<Inv>{{1}, {2}, {3}}, true).empty());
  auto fresh = newly_arrived(seen, std::vector<Inv>{{1}, {2}, {3}, {4}}, false);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].id, 4u);
  EXPECT_TRUE(newly_arrived(seen, std::vector<Inv>{{1}, {3}, {4}}, false).empty());
  auto back = newly_arrived(seen, std::vector<Inv>{{1}, {2}, {3}, {4}}, false);  // withdrawn, sent again
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].id, 2u);
}

}  // namespace
}  // namespace client::app
