#pragma once
// Opening an address in the user's web browser.
#include <string>

#include "base/src/result.hpp"

namespace client::auth {

// Hands an https address to "xdg-open", started directly (no shell reads the address), and waits
// for it to hand over to the browser. Any other scheme is refused.
base::Result<void> open_in_browser(const std::string& url);

}  // namespace client::auth
