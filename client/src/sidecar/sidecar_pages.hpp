#pragma once
// The state split page by page, made in sidecar_pages.cpp.
#include <vector>

namespace client::sidecar {

struct SidecarState;

// The marks of each of the first `count` pages in a state of their own (every record whose page
// is one of them, nothing else), so that what draws a page walks only its marks.
std::vector<SidecarState> marks_by_page(const SidecarState& all, int count);

}  // namespace client::sidecar
