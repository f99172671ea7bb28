// The rooms' pure helpers that the application's frame relies on: where the room status is asked
// for, and which invitations are new since the last poll.
#include <gtest/gtest.h>

#include "client/src/start_page/invitation_cards.hpp"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/src/account/account.hpp"
#include "client/src/app/rooms_calls.hpp"

namespace client::app {
namespace {

TEST(AppFrame, RoomStatusUrl) {
  auto env = [](std::map<std::string, std::string> m) {
    return [m](const char* n) -> std::optional<std::string> {
      auto it = m.find(n);
      return it == m.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  };
  // A test run takes only an address on this machine, with its port, from the process's own
  // environment (what a scripted run was started with); elsewhere the one on which nothing
  // answers. The lent lookup does not reach it.
  const struct {
    std::optional<std::string> set;
    std::string want;
  } test_runs[] = {
      {std::nullopt, "http://127.0.0.1:9/status"},
      {"http://127.0.0.1:5123/status", "http://127.0.0.1:5123/status"},
      {"http://s/x", "http://127.0.0.1:9/status"},
      {"http://s:5123/x", "http://127.0.0.1:9/status"},
  };
  for (const auto& run : test_runs) {
    SCOPED_TRACE(run.set.value_or("unset"));
    if (run.set)
      ::setenv("STATUS_SERVER_URL", run.set->c_str(), 1);
    else
      ::unsetenv("STATUS_SERVER_URL");
    EXPECT_EQ(rooms_frame::room_status_url(env({{"STATUS_SERVER_URL", "http://127.0.0.1:7777/lent"}}), true), run.want);
  }
  ::unsetenv("STATUS_SERVER_URL");
  EXPECT_EQ(rooms_frame::room_status_url(env({{"STATUS_SERVER_URL", "http://s/x"}}), false), "http://s/x");
  EXPECT_EQ(rooms_frame::room_status_url(env({{"CRDT_SERVER_URL", "wss://host/ws/"}}), false), "http://host:8082/status");
  EXPECT_EQ(rooms_frame::room_status_url(env({{"CRDT_SERVER_URL", "ws://host:8080/"}}), false), "http://host:8082/status");
  EXPECT_EQ(rooms_frame::room_status_url(env({}), false), "https://tessaline.app/api/rooms/status");
}

TEST(AppFrame, NewlyArrivedInvitations) {
  struct Inv {
    std::uint64_t id;
  };
  std::set<std::uint64_t> seen;
  EXPECT_TRUE(::client::account::newly_arrived(seen, std::vector<Inv>{{1}, {2}, {3}}, true).empty());
  auto fresh = ::client::account::newly_arrived(seen, std::vector<Inv>{{1}, {2}, {3}, {4}}, false);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].id, 4u);
  EXPECT_TRUE(::client::account::newly_arrived(seen, std::vector<Inv>{{1}, {3}, {4}}, false).empty());
  auto back = ::client::account::newly_arrived(seen, std::vector<Inv>{{1}, {2}, {3}, {4}}, false);  // withdrawn, sent again
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].id, 2u);
  // Two in one frame: both are new, in the list's order (the banner takes the last).
  auto two = ::client::account::newly_arrived(seen, std::vector<Inv>{{1}, {2}, {3}, {4}, {9}, {5}}, false);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].id, 9u);
  EXPECT_EQ(two[1].id, 5u);
}

// The sentences of an invitation on the list and in the banner (and its notification).
TEST(AppFrame, InvitationSentencesNameTheRoomOrARoom) {
  using client::api::PendingInvitation;
  struct Case {
    PendingInvitation inv;
    const char* list;
    const char* banner;
  } cases[] = {
      {{1, "DUO77", std::string(" Duo "), "bo"}, "bo invited you to Duo", "bo invited you to join room Duo"},
      {{2, "DUO77", std::string("   "), "cy"}, "cy invited you to a room", "cy invited you to join a room"},
      {{3, "DUO77", std::nullopt, "Someone"}, "Someone invited you to a room", "Someone invited you to join a room"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(start_page::invitation_sentence(c.inv, false), c.list);
    EXPECT_EQ(start_page::invitation_sentence(c.inv, true), c.banner);
  }
}

}  // namespace
}  // namespace client::app
