#pragma once
// Records and nlohmann::json values: the same forms as the text reader and writer.
#include <nlohmann/json_fwd.hpp>

#include "base/src/json_codec.hpp"
#include "base/src/json_value_text.hpp"

namespace base::json {

namespace detail {
// The tape of a value already parsed.
Tape tape_of(const nlohmann::json& v);
}  // namespace detail

// v as a nlohmann value (through its written text, so the forms are the same).
// (Include <nlohmann/json.hpp> to call it.)
template <class T, class Json = nlohmann::json>
Json to_value(const T& v) {
  return parse_value(write(v));
}

// Reads one T from a value already parsed (a repeated key cannot be seen there).
template <class T, class Json = nlohmann::json>
Result<T> read_value(const Json& v) {
  return detail::read_tape<T>(detail::tape_of(v));
}

}  // namespace base::json
