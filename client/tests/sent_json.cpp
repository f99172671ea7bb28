#include "client/tests/sent_json.hpp"

#include <nlohmann/json.hpp>

namespace client::testing {

std::string json_field(std::string_view body, std::string_view key) {
  return nlohmann::json::parse(body)[std::string(key)].dump();
}

std::string json_text(std::string_view body, std::string_view key) {
  return nlohmann::json::parse(body)[std::string(key)].get<std::string>();
}

std::string json_compact(std::string_view body) { return nlohmann::json::parse(body).dump(); }

}  // namespace client::testing
