// The address a room connection goes to: the environment's, the built-in one, or nowhere in a
// test session, always tagged with the platform and the version.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "client/src/sync/room_session.hpp"
#include "shared/src/platform/platform.hpp"

namespace client::sync {
namespace {

TEST(SyncServerAddress, TheEnvironmentsAddressTheBuiltInOneOrNowhere) {
  const std::string v = std::string(shared::platform::kClientVersion);
  struct Case {
    std::optional<std::string> set;
    bool test_session;
    std::string want;
  } cases[] = {
      {std::nullopt, false, "wss://collab.tessaline.app/ws/?p=macos&v=" + v},
      {std::string("wss://rooms.example.org:8443"), false, "wss://rooms.example.org:8443/?p=macos&v=" + v},
      {std::string(""), false, "?p=macos&v=" + v},  // an empty value stays empty
      {std::string("wss://h/ws\xC3"), false, "wss://collab.tessaline.app/ws/?p=macos&v=" + v},  // not valid text
      {std::nullopt, true, "ws://127.0.0.1:9/?p=macos&v=" + v},
      {std::string("ws://127.0.0.1:4123/ws/"), true, "ws://127.0.0.1:4123/ws/?p=macos&v=" + v},
      {std::string("wss://collab.tessaline.app/ws/"), true, "ws://127.0.0.1:9/?p=macos&v=" + v},
  };
  for (const auto& c : cases) {
    auto env = [&](const char* name) -> std::optional<std::string> {
      return std::string_view(name) == "CRDT_SERVER_URL" ? c.set : std::nullopt;
    };
    EXPECT_EQ(crdt_server_url(env, c.test_session), c.want) << c.set.value_or("(unset)") << " " << c.test_session;
  }
}

}  // namespace
}  // namespace client::sync
