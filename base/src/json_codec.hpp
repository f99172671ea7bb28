#pragma once
// The templates of base::json::write, write_pretty and read (declared in base/src/json.hpp).
// Include this header only in a module's codec file (and in tests), then instantiate each record
// the module reads or writes with TESSALINE_JSON_CODEC(ns::Type) at global scope. A hand-written
// form (json.hpp) must be declared in the type's own header, so that every instantiation sees it.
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
std::string write_pretty(const T& v) {
  detail::Writer w(true);
  detail::put(w, v);
  return std::move(w.out);
}

template <class T>
Result<T> read(std::string_view text, const ReadOptions& options) {
  auto tape = detail::parse(text, options.max_depth);
  if (!tape) return err(tape.error());
  return detail::read_tape<T>(*tape, options);
}

}  // namespace base::json
