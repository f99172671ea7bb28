/*
 * Round-trips settings text through a JSON value, where one top-level key can be removed.
 */
#include "client/tests/app_settings_support.hpp"

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"

namespace client::app::app_testing {

std::string reindented(const std::string& text, const std::optional<std::string>& drop) {
  nlohmann::json j = base::json::parse_value_or_throw(text);
  // Erasing an absent key changes nothing; a non-object value throws.
  if (drop) j.erase(*drop);
  return base::json::dump_value(j, 2);
}

}  // namespace client::app::app_testing
