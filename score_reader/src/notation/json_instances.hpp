#pragma once
// The definitions of write_json and read_json (json.hpp), for the three files that instantiate
// them: TESSALINE_NOTATION_JSON(T) inside namespace score_reader::notation.
#include <string>
#include <string_view>

#include "base/src/json_codec.hpp"
#include "score_reader/src/notation/json.hpp"

namespace score_reader::notation {

template <class T>
std::string write_json(const T& value) {
  return base::json::write(value);
}

template <class T>
base::Result<T> read_json(std::string_view text) {
  return base::json::read<T>(text);
}

}  // namespace score_reader::notation

#define TESSALINE_NOTATION_JSON(T)              \
  template std::string write_json<T>(const T&); \
  template base::Result<T> read_json<T>(std::string_view);
