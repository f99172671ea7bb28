/*
 * Each function parses the body afresh and throws when it is not JSON; an absent key reads as
 * null, which `json_field` writes out and `json_text` refuses by throwing.
 */
#include "client/tests/sent_json.hpp"

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"

namespace client::testing {

std::string json_field(std::string_view body, std::string_view key) {
  return base::json::dump_value(base::json::parse_value_or_throw(body)[std::string(key)]);
}

std::string json_text(std::string_view body, std::string_view key) {
  return base::json::parse_value_or_throw(body)[std::string(key)].get<std::string>();
}

std::string json_compact(std::string_view body) { return base::json::dump_value(base::json::parse_value_or_throw(body)); }

}  // namespace client::testing
