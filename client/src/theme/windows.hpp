#pragma once
// What the toolkit knows of its windows beyond its public header, asked of its internal header
// here alone.

namespace client::theme {

// The window of this name was drawn in the current frame.
bool window_drawn_this_frame(const char* name);

}  // namespace client::theme
