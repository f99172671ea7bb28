#pragma once
// The operating system's store of secrets: generic password items addressed by a service and an
// account name. Here it is the freedesktop Secret Service (GNOME Keyring, KWallet) reached
// through libsecret; every call blocks until the service answers.
#include <optional>
#include <string>
#include <string_view>

#include "base/src/result.hpp"

namespace platform::os {

// The item's secret; nothing when no such item exists. Fails when the service cannot be reached
// or the item cannot be addressed (an empty service or account).
base::Result<std::optional<std::string>> keychain_read(std::string_view service, std::string_view account);
// Creates the item or replaces its secret.
base::Result<void> keychain_write(std::string_view service, std::string_view account, std::string_view label,
                                  std::string_view secret);
// Removes the item; an item that does not exist counts as removed.
base::Result<void> keychain_delete(std::string_view service, std::string_view account);

}  // namespace platform::os
