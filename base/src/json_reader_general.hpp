#pragma once
// The general reader of JSON texts into a tape, for the texts the direct reader does not take as
// they stand: it reads every text by the full grammar and names the fault of a text it refuses.
#include <string_view>

#include "base/src/json_tape.hpp"
#include "base/src/result.hpp"

namespace base::json::detail {

// Reads text into tape (given empty, with its room reserved) as parse() does.
Result<Tape> parse_general(Tape tape, std::string_view text, int max_depth);

}  // namespace base::json::detail
