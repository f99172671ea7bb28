#include "platform/src/shell/pass_through.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <unordered_map>
#include <vector>

#include "platform/src/shell/item_sink.h"

namespace platform::shell {

namespace {

// The widgets one window laid out in the frame it last began.
struct WindowWidgets {
  std::vector<ImRect> rects;
  int frame = -1;
};

using ContextWindows = std::unordered_map<ImGuiID, WindowWidgets>;

std::unordered_map<const ImGuiContext*, ContextWindows>& all_contexts() {
  static std::unordered_map<const ImGuiContext*, ContextWindows> all;
  return all;
}

void note_item(ImGuiContext* ctx, float x0, float y0, float x1, float y1) {
  auto it = all_contexts().find(ctx);
  if (it == all_contexts().end() || !ctx->CurrentWindow) return;
  auto w = it->second.find(ctx->CurrentWindow->RootWindow->ID);
  if (w == it->second.end() || w->second.frame != ctx->FrameCount) return;
  w->second.rects.emplace_back(x0, y0, x1, y1);
}

// Before the toolkit finds the window under the pointer: each window of the kind lets the pointer
// through this frame unless the pointer is over one of its widgets or one of them holds it.
void before_new_frame(ImGuiContext* ctx, ImGuiContextHook*) {
  auto it = all_contexts().find(ctx);
  if (it == all_contexts().end()) return;
  const ImVec2 p = ctx->IO.MousePos;
  const bool pointer_known = ImGui::IsMousePosValid(&p);
  for (auto& [id, widgets] : it->second) {
    ImGuiWindow* window = ImGui::FindWindowByID(id);
    if (!window) continue;
    bool keeps =
        !pointer_known || (ctx->ActiveId != 0 && ctx->ActiveIdWindow && ctx->ActiveIdWindow->RootWindow == window);
    for (const ImRect& r : widgets.rects) keeps = keeps || r.Contains(p);
    if (keeps)
      window->Flags &= ~ImGuiWindowFlags_NoMouseInputs;
    else
      window->Flags |= ImGuiWindowFlags_NoMouseInputs;
  }
}

void forget(ImGuiContext* ctx, ImGuiContextHook*) { all_contexts().erase(ctx); }

}  // namespace

void pass_pointer_through_empty_parts() {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx || !ctx->CurrentWindow) return;
  auto [it, fresh] = all_contexts().try_emplace(ctx);
  if (fresh) {
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_NewFramePre;
    hook.Callback = before_new_frame;
    ImGui::AddContextHook(ctx, &hook);
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = forget;
    ImGui::AddContextHook(ctx, &hook);
    TessalineItemWatcher = note_item;
    ctx->TestEngineHookItems = true;
  }
  WindowWidgets& widgets = it->second[ctx->CurrentWindow->RootWindow->ID];
  if (widgets.frame == ctx->FrameCount) return;  // the window was begun before in this frame
  widgets.frame = ctx->FrameCount;
  widgets.rects.clear();
}

bool passes_pointer_through(const ImGuiContext* imgui) { return all_contexts().count(imgui) > 0; }

}  // namespace platform::shell
