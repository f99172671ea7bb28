// The current context of each thread (see tessaline_imconfig.h), and the widget hooks ImGui calls when built with IMGUI_ENABLE_TEST_ENGINE. They live in the ImGui
// library itself (every program that links ImGui needs them) and pass items on to the sink a
// harness installed; without one they do nothing. (A .cc file: the library glob of
// platform/src leaves it to tessaline_imgui.)
#include <imgui.h>
#include <imgui_internal.h>

#include "platform/src/shell/item_sink.h"

thread_local ImGuiContext* TessalineImGuiContext = nullptr;
void (*TessalineItemWatcher)(ImGuiContext*, float, float, float, float) = nullptr;

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* ctx, const ImRect& bb, ImGuiID id) {
  if (TessalineItemWatcher) TessalineItemWatcher(ctx, bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y);
  if (auto* sink = static_cast<TessalineItemSink*>(ctx->TestEngine)) {
    sink->add(sink, bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y, id);
  }
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* ctx, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
  if (auto* sink = static_cast<TessalineItemSink*>(ctx->TestEngine)) {
    sink->info(sink, id, label, flags);
  }
}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID) { return nullptr; }
