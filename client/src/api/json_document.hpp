#pragma once
// A parsed answer held behind a pointer, and the few JSON steps a call file takes
// (json_document.cpp), for the files that only read members through the helpers of
// conventions.hpp and send objects of text members.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "client/src/api/conventions.hpp"

namespace client::api {

// A body parsed as parse_json does (the same errors), held where the JSON type need not be complete.
using JsonDocument = std::shared_ptr<const nlohmann::json>;
Result<JsonDocument> parse_json_document(std::string_view body);

// An object whose members are all texts, as compact JSON text (the members in the order of their
// names, as compact writes every object).
std::string compact_text_object(std::initializer_list<std::pair<std::string_view, std::string_view>> members);

// Calls `each` with every element of an array, in order.
void for_each_element(const nlohmann::json& array, const std::function<void(const nlohmann::json&)>& each);

}  // namespace client::api
