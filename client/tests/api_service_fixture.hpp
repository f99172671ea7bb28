#pragma once
// The fake account service with clients made for its address directly, not through the
// environment, for the tests of calls that take their client, without the sign-in controller
// that the account tests' fixture brings.
#include <string>

#include <gtest/gtest.h>

#include "client/src/api/conventions.hpp"
#include "tests/support/fake_account_service.hpp"

namespace client::api::testing {

struct DirectService {
  tests::support::FakeAccountService service;
  Client client() const { return client_for(curl_transport(), service.base_url()); }
};

// A client for an address where nothing listens.
inline Client unreachable_client() { return client_for(curl_transport(), "http://127.0.0.1:9"); }

// The one request of that method and path, which must carry the bearer token "tok".
inline tests::support::RecordedRequest only(const tests::support::FakeAccountService& s, const std::string& method,
                                            const std::string& path) {
  auto reqs = s.requests_to(method, path);
  EXPECT_EQ(reqs.size(), 1u) << method << " " << path;
  if (reqs.empty()) return {};
  EXPECT_EQ(reqs[0].header("Authorization"), "Bearer tok") << path;
  return reqs[0];
}

}  // namespace client::api::testing
