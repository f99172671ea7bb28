#pragma once
// The start page's uses of the toolkit's window internals beside the split row
// (start_page/toolkit_window.cpp).
#include "imgui.h"

namespace client::start_page {

// The window being drawn is shown above every other window.
void bring_current_window_to_front();
// The popup of this identifier is opened; and drawn while it is open (true: end it with
// ImGui::EndPopup).
void open_popup(ImGuiID id);
bool begin_popup(ImGuiID id, ImGuiWindowFlags flags);

}  // namespace client::start_page
