#pragma once
// The general reader of JSON texts into a tape, for the texts the direct reader does not take as
// they stand: it reads every text by the full grammar and names the fault of a text it refuses.
#include <functional>
#include <iosfwd>
#include <string_view>
#include <utility>

#include "base/src/json_tape.hpp"
#include "base/src/result.hpp"

namespace base::json::detail {

// The line (from 1) and column (from 0) of the character at `pos` of `text`.
std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t pos);

// Reads text into tape (given empty, with its room reserved) as parse() does.
// Given `number_too_large_end`, a refusal for a number too large for a double sets it to the
// offset just after that number (else it is left alone).
Result<Tape> parse_general(Tape tape, std::string_view text, int max_depth,
                           std::size_t* number_too_large_end = nullptr);

// Reads one JSON text from a stream by the same grammar, never holding the text: the elements of
// the array under the top-level key `split_key` are handed one at a time to `element`, each as a
// tape of its own (false stops the reading), and the tape returned holds that array empty. A
// failure only says that the text was not taken: the fault is worded by parse() over the text.
Result<Tape> parse_stream_split(std::istream& in, int max_depth, std::string_view split_key,
                                const std::function<bool(Tape&)>& element);

}  // namespace base::json::detail
