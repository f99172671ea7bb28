#pragma once
// The hub's frames over a large library (library_hub_bench.cpp).
#include "shared/src/library/manifest.hpp"

namespace library_bench {

// Prints the frame times of the Library face over `m` grown with folders and setlists.
void hub_frames(shared::library::UserLibraryManifest m, int runs);

}  // namespace library_bench
