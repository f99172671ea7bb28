// Every test of this program that starts the application asks the account service, the update
// check, the room server and the rooms' statuses on loopback: the discard address, unless the
// test (or whoever runs the tests) names a server of its own. No test reaches a name server.
#include <cstdlib>
#include <utility>

namespace {

[[maybe_unused]] const bool kLoopbackServices = [] {
  for (const auto& [name, value] : {std::pair{"AUTH_SERVER_URL", "http://127.0.0.1:9"},
                                    std::pair{"CRDT_UPDATE_CHECK_URL", "http://127.0.0.1:9/api/client/version"},
                                    std::pair{"CRDT_SERVER_URL", "ws://127.0.0.1:9/ws/"},
                                    std::pair{"STATUS_SERVER_URL", "http://127.0.0.1:9/status"}})
    ::setenv(name, value, 0);
  return true;
}();

}  // namespace
