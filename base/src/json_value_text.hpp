#pragma once
// nlohmann::json values read from and written to text, without the record reader and writer.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace base::json {

// Writes a nlohmann value in the same layout as the record writer (compact or 2-space pretty).
std::string write_value(const nlohmann::json& v, bool pretty = false);

// A JSON text read by nlohmann's rules, where a repeated key keeps its last value, and written
// back compact in the record writer's layout (so without repeats); nothing when it is not JSON.
std::optional<std::string> rewrite_last_key_wins(std::string_view text);

// nlohmann's own reader and writer, for the files that walk or build values.
// The value `text` holds; a value that is_discarded() when it is not JSON.
nlohmann::json parse_value(std::string_view text);
// The same, throwing nlohmann::json::parse_error when `text` is not JSON.
nlohmann::json parse_value_or_throw(std::string_view text);
// nlohmann's text of `v`: compact for indent -1, else pretty by `indent` spaces; invalid UTF-8
// in a string throws nlohmann::json::type_error, or is replaced by U+FFFD when asked.
std::string dump_value(const nlohmann::json& v, int indent = -1, bool replace_invalid_utf8 = false);

}  // namespace base::json
