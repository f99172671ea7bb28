#pragma once
// What reading an archive and merging its staged scores share: which of the library's setlists an
// archive setlist stands for. Defined in tspak_ingest.cpp.
#include <cstddef>
#include <optional>

#include "shared/src/library/manifest.hpp"

namespace client::archives {

// The library's setlist an archive setlist stands for: same creation time and id, failing that
// same creation time and name.
std::optional<std::size_t> matching_setlist(const shared::library::UserLibraryManifest& m,
                                            const shared::library::SetlistRecord& s);

}  // namespace client::archives
