#pragma once
// What the toolkit knows of its windows beyond its public header, asked here so that the files
// that need it do not parse the toolkit's internal header.

namespace client::theme {

// The window of this name was drawn in the current frame.
bool window_drawn_this_frame(const char* name);

}  // namespace client::theme
