// The parser of nlohmann::json values; their writers are in json_value.cpp.
#include "base/src/json_value_text.hpp"

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace base::json {

namespace {

// Every text is parsed as a string_view: nlohmann's parser over one kind of input.
using Parser = nlohmann::detail::parser<nlohmann::json, decltype(nlohmann::detail::input_adapter(std::string_view()))>;

// What nlohmann::json::parse does without a callback, the whole text one value (no text here needs
// the callback that its own entry point takes).
nlohmann::json parse_text(std::string_view text, bool allow_exceptions) {
  nlohmann::json result;
  nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom(result, allow_exceptions);
  Parser(nlohmann::detail::input_adapter(text), nullptr, allow_exceptions, /*skip_comments=*/false)
      .sax_parse(&dom, /*strict=*/true);
  if (dom.is_errored()) result = nlohmann::json::value_t::discarded;
  return result;
}

}  // namespace

nlohmann::json parse_value(std::string_view text) { return parse_text(text, /*allow_exceptions=*/false); }

nlohmann::json parse_value_or_throw(std::string_view text) { return parse_text(text, /*allow_exceptions=*/true); }

std::optional<std::string> rewrite_last_key_wins(std::string_view text) {
  nlohmann::json value = parse_value(text);
  if (value.is_discarded()) return std::nullopt;
  return write_value(value);
}

}  // namespace base::json
