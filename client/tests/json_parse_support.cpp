// The JSON parse declared in json_parse_support.hpp.
#include "client/tests/json_parse_support.hpp"

#include <nlohmann/json.hpp>

namespace client::testing {

nlohmann::json parse_json(const std::string& text) { return nlohmann::json::parse(text); }

}  // namespace client::testing
