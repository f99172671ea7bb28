// The parser of nlohmann::json values, built in a file of its own: the parser's templates are
// most of what compiling the JSON library costs, and the writers beside it (json_value.cpp) do
// not need them.
#include "base/src/json_value.hpp"

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace base::json {

// Every text is parsed as a string_view, so that nlohmann's parser is built for one kind of input.
nlohmann::json parse_value(std::string_view text) {
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

nlohmann::json parse_value_or_throw(std::string_view text) { return nlohmann::json::parse(text); }

std::optional<std::string> rewrite_last_key_wins(std::string_view text) {
  nlohmann::json value = parse_value(text);
  if (value.is_discarded()) return std::nullopt;
  return write_value(value);
}

}  // namespace base::json
