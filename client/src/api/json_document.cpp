#include "client/src/api/json_document.hpp"

#include <nlohmann/json.hpp>

namespace client::api {

Result<JsonDocument> parse_json_document(std::string_view body) {
  auto v = parse_json(body);
  if (!v) return base::err(v.error());
  return JsonDocument(std::make_shared<const nlohmann::json>(std::move(*v)));
}

std::string compact_text_object(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, text] : members) object[std::string(name)] = std::string(text);
  return compact(object);
}

void for_each_element(const nlohmann::json& array, const std::function<void(const nlohmann::json&)>& each) {
  for (const auto& e : array) each(e);
}

}  // namespace client::api
