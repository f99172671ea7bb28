// Our Dear ImGui configuration, seen by every file that includes imgui.h (IMGUI_USER_CONFIG).
#pragma once

// Characters beyond the Basic Multilingual Plane (emoji, music symbols, CJK extensions).
#define IMGUI_USE_WCHAR32
// Glyphs are rasterised by FreeType (hinting, colour emoji, CFF outlines).
#define IMGUI_ENABLE_FREETYPE
#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS
// A page full of ink easily passes 65,536 vertices in one draw list; 32-bit indices keep the
// headless harness (no renderer, so no vertex offsets) and the OpenGL renderer on one path.
#define ImDrawIdx unsigned int
// ImGui reports every widget it lays out (id, rectangle, label) to these hooks; they do nothing
// unless the headless harness switches them on for its own context, where they let tests find a
// widget by its label.
#define IMGUI_ENABLE_TEST_ENGINE
// Each thread has its own current context. The window's context belongs to the UI thread; the
// thread that builds the full glyph atlas has none, so the toolkit's allocator does not count its
// allocations in the window's context from another thread.
struct ImGuiContext;
extern thread_local ImGuiContext* TessalineImGuiContext;
#define GImGui TessalineImGuiContext
