#pragma once
// The templates of base::json::write, write_pretty and read (declared in base/src/json.hpp).
// Include this header only in a module's codec file (and in tests), then instantiate each record
// the module reads or writes with TESSALINE_JSON_CODEC(ns::Type) at global scope. A hand-written
// form (json.hpp) must be declared in the type's own header, so that every instantiation sees it.
//
// A codec file may use the value form of a type that another module's codec defines (a member's
// type): that file instantiates it with TESSALINE_JSON_VALUE(ns::Inner), and this one declares,
// before anything is read or written there, TESSALINE_JSON_VALUE_ELSEWHERE(ns::Inner), and calls
// that file's reader and writer. Both at global scope, fully qualified.
#include <string>
#include <string_view>
#include <utility>

#include "base/src/json.hpp"
#include "base/src/json_reader.hpp"
#include "base/src/json_writer.hpp"
#include "base/src/result.hpp"

namespace base::json {

template <class T>
std::string write(const T& v) {
  detail::Writer w(false);
  detail::put(w, v);
  return std::move(w.out);
}

template <class T>
std::string write(const T& v, const WriteOptions& options) {
  detail::Writer w(false, options.exponent_plus);
  detail::put(w, v);
  return std::move(w.out);
}

template <class T>
std::string write_pretty(const T& v) {
  detail::Writer w(true);
  detail::put(w, v);
  return std::move(w.out);
}

template <class T>
std::string write_pretty(const T& v, const WriteOptions& options) {
  detail::Writer w(true, options);
  detail::put(w, v);
  return std::move(w.out);
}

template <class T>
Result<T> read(std::string_view text, const ReadOptions& options) {
  auto tape = detail::parse_borrowing(text, options.max_depth, options.numbers_beyond_range_infinite);
  if (!tape) {
    // The syntax errors name their place themselves; the depth limit is found where it is met.
    if (options.locate_errors && tape.error() == "recursion limit exceeded")
      return err(tape.error() + detail::depth_place(text, options.max_depth));
    return err(tape.error());
  }
  return detail::read_tape<T>(*tape, options);
}

}  // namespace base::json

// Instantiates the reader and writer of one value of T (a type named from the global scope).
#define TESSALINE_JSON_VALUE(...)                                                                        \
  template bool base::json::detail::get<__VA_ARGS__>(base::json::detail::Cursor&, __VA_ARGS__&); \
  template void base::json::detail::put<__VA_ARGS__>(base::json::detail::Writer&, const __VA_ARGS__&);

// Declares that another file of the module instantiates them (with TESSALINE_JSON_VALUE).
#define TESSALINE_JSON_VALUE_ELSEWHERE(...)                                                                    \
  extern template bool base::json::detail::get<__VA_ARGS__>(base::json::detail::Cursor&, __VA_ARGS__&); \
  extern template void base::json::detail::put<__VA_ARGS__>(base::json::detail::Writer&, const __VA_ARGS__&);
