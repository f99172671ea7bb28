#pragma once
// A JSON text parsed, for the tests that read what the application sent (json_parse_support.cpp).
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace client::testing {

nlohmann::json parse_json(const std::string& text);
// The same value held by a pointer that frees it here, for a test that only hands the value on
// to the code under test.
std::shared_ptr<const nlohmann::json> parse_json_held(const std::string& text);

}  // namespace client::testing
