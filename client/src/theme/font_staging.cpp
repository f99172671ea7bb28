#include <memory>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/theme/font_atlases.hpp"

namespace client::theme {

using namespace font_atlases;

void font_atlases::forget_atlas_at_shutdown(ImFontAtlas* atlas) {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  // A shared atlas outlives the contexts that use it: only an atlas the context owns goes with it.
  if (!ctx || !ctx->FontAtlasOwnedByContext || ImGui::GetIO().Fonts != atlas) return;
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.UserData = atlas;
  hook.Callback = [](ImGuiContext*, ImGuiContextHook* h) {
    auto& reg = registry();
    std::erase_if(reg, [&](const std::unique_ptr<AtlasFonts>& e) { return e->atlas == h->UserData; });
  };
  ImGui::AddContextHook(ctx, &hook);
}

}  // namespace client::theme
