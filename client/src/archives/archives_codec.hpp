#pragma once
// The JSON forms of the archive module, defined in archives_codec.cpp, and the one look
// into the library entry's JSON before it is read.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/src/result.hpp"
#include "client/src/archives/tspak.hpp"

namespace client::archives {

std::string write_header(const TspakHeader& header);
// Strict: a key given twice or a value of the wrong type fails; unknown keys are skipped.
base::Result<TspakHeader> read_header(std::string_view text);

// What the library entry's text is before it is read as the manifest: no JSON at all, an object
// whose "version" is a whole number above 1 (written by a newer release), or anything else.
enum class LibraryText : std::uint8_t { NotJson, Newer, Readable };
LibraryText library_text_kind(std::string_view text);

}  // namespace client::archives
