#pragma once
// The fake account service with clients made for its address directly, not through the
// environment, for the tests of calls that take their client: they need not parse the sign-in
// controller that the account tests' fixture brings.
#include "client/src/api/conventions.hpp"
#include "tests/support/fake_account_service.hpp"

namespace client::api::testing {

struct DirectService {
  tests::support::FakeAccountService service;
  Client client() const { return client_for(curl_transport(), service.base_url()); }
};

// A client for an address where nothing listens.
inline Client unreachable_client() { return client_for(curl_transport(), "http://127.0.0.1:9"); }

}  // namespace client::api::testing
