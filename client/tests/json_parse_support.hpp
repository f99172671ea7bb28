#pragma once
// A JSON text parsed, for the tests that read what the application sent. The parser is
// instantiated once, in json_parse_support.cpp, rather than in every test that reads JSON.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace client::testing {

nlohmann::json parse_json(const std::string& text);

}  // namespace client::testing
