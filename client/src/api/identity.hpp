#pragma once
// The signed-in account as the account service answers it, for the files that read the user's
// names without the account calls' header (account.hpp).
#include <optional>
#include <string>

namespace client::api {

// The signed-in account. The token is never shown or logged.
struct Identity {
  std::string token;
  std::string email;
  std::string username;
  std::optional<std::string> display_name;
  bool needs_username = false;

  // The name shown for the user in rooms: the user name as it is; else the display name trimmed;
  // else the e-mail's part before the first "@"; "Anonymous" when that is empty.
  std::string roster_name() const;
  Identity clone() const { return *this; }
  bool operator==(const Identity&) const = default;
};

}  // namespace client::api
