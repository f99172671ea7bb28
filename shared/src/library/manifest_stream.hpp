#pragma once
// library.json read from a stream: the text is never held whole, nor parsed whole before it is
// read; each score record is read as it arrives. For the large libraries.
#include <istream>

#include "base/src/result.hpp"
#include "shared/src/library/manifest.hpp"

namespace shared::library {

// The same records as read_manifest_text over the stream's text, by the same rules; a failure
// only says that the text was not taken (read_manifest_text over the text words the fault).
base::Result<UserLibraryManifest> read_manifest_stream(std::istream& in);

}  // namespace shared::library
