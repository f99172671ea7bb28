#pragma once
// What ImGui's widget hooks (imgui_item_hooks.cc, compiled into tessaline_imgui) hand the items
// to: ImGuiContext::TestEngine points at one of these when a harness records a context's items.
#include <imgui.h>

struct ImRect;

struct TessalineItemSink {
  void (*add)(TessalineItemSink* self, float min_x, float min_y, float max_x, float max_y, ImGuiID id);
  void (*info)(TessalineItemSink* self, ImGuiID id, const char* label, int status_flags);
};

// Told of every item of a context whose item hooks are on, before its sink, when set (once, by the
// shell's pointer pass-through, pass_through.cpp).
extern void (*TessalineItemWatcher)(ImGuiContext* ctx, float min_x, float min_y, float max_x, float max_y);
