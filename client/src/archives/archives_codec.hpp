#pragma once
// The JSON forms of the archive module, instantiated once in archives_codec.cpp.
#include <string>
#include <string_view>

#include "base/src/result.hpp"
#include "client/src/archives/tspak.hpp"

namespace client::archives {

std::string write_header(const TspakHeader& header);
// Strict: a key given twice or a value of the wrong type fails; unknown keys are skipped.
base::Result<TspakHeader> read_header(std::string_view text);

}  // namespace client::archives
