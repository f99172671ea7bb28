#pragma once
// The definitions of write_json and read_json (json.hpp), for the files that instantiate them:
// TESSALINE_NOTATION_JSON(T) (both), TESSALINE_NOTATION_JSON_READ(T) or TESSALINE_NOTATION_JSON_WRITE(T)
// inside namespace score_reader::notation.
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

#define TESSALINE_NOTATION_JSON_WRITE(T) template std::string write_json<T>(const T&);
#define TESSALINE_NOTATION_JSON_READ(T) template base::Result<T> read_json<T>(std::string_view);
#define TESSALINE_NOTATION_JSON(T) \
  TESSALINE_NOTATION_JSON_WRITE(T) \
  TESSALINE_NOTATION_JSON_READ(T)

// The reader alone or the writer alone of one value of T (TESSALINE_JSON_VALUE instantiates both), so
// that a large record's reader and writer can be instantiated in two files. At global scope, fully
// qualified.
#define TESSALINE_NOTATION_JSON_VALUE_READ(...) \
  template bool base::json::detail::get<__VA_ARGS__>(base::json::detail::Cursor&, __VA_ARGS__&);
#define TESSALINE_NOTATION_JSON_VALUE_WRITE(...) \
  template void base::json::detail::put<__VA_ARGS__>(base::json::detail::Writer&, const __VA_ARGS__&);
// Declares that another file instantiates the reader (with TESSALINE_NOTATION_JSON_VALUE_READ).
#define TESSALINE_NOTATION_JSON_VALUE_READ_ELSEWHERE(...) \
  extern template bool base::json::detail::get<__VA_ARGS__>(base::json::detail::Cursor&, __VA_ARGS__&);
