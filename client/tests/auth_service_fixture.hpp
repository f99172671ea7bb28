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

namespace client::auth::testing {

// Sets (or unsets, with nullopt) variables for its lifetime and puts the old values back.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
    for (const auto& [k, v] : vars) set(k, v);
  }
  ~ScopedEnv() {
    for (const auto& [k, v] : saved_) {
      if (v)
        ::setenv(k.c_str(), v->c_str(), 1);
      else
        ::unsetenv(k.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A fake service with AUTH_SERVER_URL pointing at it for the test's lifetime.
struct ServiceFixture {
  tests::support::FakeAccountService service;
  ScopedEnv env{{"AUTH_SERVER_URL", service.base_url()}};
  api::Client client() const { return api::client(); }
};

inline const char* kAccountMe =
    R"({"authenticated":true,"email":"ann@example.com","username":"ann","display_name":"Ann"})";

}  // namespace client::auth::testing
