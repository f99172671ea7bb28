#pragma once
// The JSON bodies that the application sent to a scripted service, read for the tests that check
// them; the JSON library is parsed here once instead of in every such test.
#include <string>
#include <string_view>

namespace client::testing {

// The value under this key of a JSON object, written as compact JSON ("\"ann\"", "false", "7");
// "null" when the object has no such key.
std::string json_field(std::string_view body, std::string_view key);
// The text under this key of a JSON object; throws when the value is not text.
std::string json_text(std::string_view body, std::string_view key);
// The whole body as compact JSON, its keys in order: two bodies that hold the same values read
// alike.
std::string json_compact(std::string_view body);

}  // namespace client::testing
