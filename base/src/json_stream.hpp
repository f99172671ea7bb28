#pragma once
// Reading a large JSON document from a stream without its text or its whole tape in memory: the
// elements of one top-level array (the bulk of the document) are read into their records one at
// a time, as they arrive. Include it only in a module's codec file, beside json_codec.hpp.
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/json.hpp"
#include "base/src/json_reader.hpp"
#include "base/src/json_reader_general.hpp"
#include "base/src/result.hpp"

namespace base::json {

// The record of the document in `in`, with the array under its top-level key `key` read into
// `elements` (the record's own member of that name is left empty). Fails on anything the
// reader over the whole text fails on, but with a sentence that only says so: read the text
// whole to word the fault.
template <class Record, class Element>
Result<Record> read_stream_split(std::istream& in, std::string_view key, std::vector<Element>& elements,
                                 const ReadOptions& options = {}) {
  elements.clear();
  std::string refused;
  auto tape = detail::parse_stream_split(in, options.max_depth, key, [&](detail::Tape& t) {
    auto e = detail::read_tape<Element>(t, options);
    if (!e) {
      refused = e.error();
      return false;
    }
    elements.push_back(std::move(*e));
    return true;
  });
  if (!refused.empty()) return err(std::move(refused));
  if (!tape) return err(tape.error());
  return detail::read_tape<Record>(*tape, options);
}

}  // namespace base::json
