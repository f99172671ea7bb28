// No test program reaches a server outside the machine: before main, every address the program
// would otherwise take from its built-in defaults (the account service, the rooms' server and
// their status, the update check) names the discard port on the loopback, unless the environment
// already names one (a test that wants a default unsets the name itself). A request from a test
// that forgot its own fake then fails at once instead of resolving the service's host, and a run
// gives the same answers on a machine with no network. Set while the program is still one thread,
// as nothing may change the environment once other threads read it.
// Compiled into every test program that links tessaline_test_support.
#include <stdlib.h>

namespace tests_support_no_outside_servers {

struct NoOutsideServers {
  NoOutsideServers() {
    static const char* const kNames[][2] = {
        {"AUTH_SERVER_URL", "http://127.0.0.1:9"},
        {"STATUS_SERVER_URL", "http://127.0.0.1:9/status"},
        {"CRDT_SERVER_URL", "ws://127.0.0.1:9/ws/"},
        {"CRDT_UPDATE_CHECK_URL", "http://127.0.0.1:9/update"},
    };
    for (const auto& [name, address] : kNames) ::setenv(name, address, 0);
  }
};

const NoOutsideServers the_addresses;

}  // namespace tests_support_no_outside_servers
