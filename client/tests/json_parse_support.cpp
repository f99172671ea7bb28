// The JSON parse declared in json_parse_support.hpp.
#include "client/tests/json_parse_support.hpp"

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"

namespace client::testing {

// Both functions use the same throwing parse, so text it rejects reaches the caller as an
// exception, never as a null pointer from the held form.
nlohmann::json parse_json(const std::string& text) { return base::json::parse_value_or_throw(text); }

std::shared_ptr<const nlohmann::json> parse_json_held(const std::string& text) {
  return std::make_shared<const nlohmann::json>(base::json::parse_value_or_throw(text));
}

}  // namespace client::testing
