// The library window's narrowed column: the toolkit's window record is reached here alone.
#include "client/src/library_window/library_window_widgets.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace client::library_window {

ColumnEnd::ColumnEnd(float end)
    : window_(ImGui::GetCurrentWindow()),
      saved_content_(window_->ContentRegionRect.Max.x),
      saved_work_(window_->WorkRect.Max.x) {
  window_->ContentRegionRect.Max.x = std::min(saved_content_, end);
  window_->WorkRect.Max.x = std::min(saved_work_, end);
}

ColumnEnd::~ColumnEnd() {
  window_->ContentRegionRect.Max.x = saved_content_;
  window_->WorkRect.Max.x = saved_work_;
}

}  // namespace client::library_window
