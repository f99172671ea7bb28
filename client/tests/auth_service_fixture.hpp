#pragma once
// The fake account service with AUTH_SERVER_URL pointing at it, the variables set for a test's
// lifetime, and the account answer most tests give: for the tests of service calls, without the
// sign-in controller that auth_test_support.hpp brings.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "client/src/api/conventions.hpp"
#include "tests/support/fake_account_service.hpp"
#include "tests/support/scoped_env.hpp"

namespace client::auth::testing {

using ::tests::support::ScopedEnv;

// A fake service with AUTH_SERVER_URL pointing at it for the test's lifetime.
struct ServiceFixture {
  tests::support::FakeAccountService service;
  ScopedEnv env{{"AUTH_SERVER_URL", service.base_url()}};
  api::Client client() const { return api::client(); }
};

inline const char* kAccountMe =
    R"({"authenticated":true,"email":"ann@example.com","username":"ann","display_name":"Ann"})";

}  // namespace client::auth::testing
