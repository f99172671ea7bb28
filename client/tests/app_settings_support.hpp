// Settings files edited as JSON text, for the tests of what the application does with an older
// file's keys.
#pragma once

#include <optional>
#include <string>

namespace client::app::app_testing {

// The JSON object `text` written again indented by 2 spaces, without its key `drop` when one is
// given; throws when `text` is not JSON.
std::string reindented(const std::string& text, const std::optional<std::string>& drop);

}  // namespace client::app::app_testing
