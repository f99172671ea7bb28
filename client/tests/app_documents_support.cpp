// The support function of the application tests that needs the toolkit's internals, declared in
// app_documents_support.hpp. Only the harness is included here: this file needs none of the rest.
#include <imgui.h>
#include <imgui_internal.h>

#include "platform/src/shell/harness.hpp"

namespace client::app::documents_test {

namespace sh = platform::shell;

bool click_in(sh::Harness& h, const char* window, const char* label) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(h.imgui());
  ImGuiWindow* w = ImGui::FindWindowByName(window);
  const ImGuiID id = w ? w->GetID(label) : 0;
  ImGui::SetCurrentContext(previous);
  for (const sh::DrawnItem& item : h.last_items())
    if (id != 0 && item.id == id) {
      h.click({(item.rect.min_x + item.rect.max_x) / 2, (item.rect.min_y + item.rect.max_y) / 2});
      return true;
    }
  return false;
}

}  // namespace client::app::documents_test
