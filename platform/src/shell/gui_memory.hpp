#pragma once
// Small named values kept in the GUI toolkit's memory, so they are saved and restored with it
// (the window keeps that memory in its state file when the app persists it). The active theme is
// one such value.
//
//   platform::shell::set_gui_memory_value("theme", "SonataGold");
//   auto theme = platform::shell::gui_memory_value("theme");  // next run: "SonataGold"
//
// Both work on the current ImGui context of a window or a harness (whose memory holds them from
// before the creator callback runs); other contexts have no such memory.
#include <optional>
#include <string>
#include <string_view>

struct ImGuiContext;

namespace platform::shell {

std::optional<std::string> gui_memory_value(std::string_view key);
// Keys are non-empty and hold no "=", "[", "]" or line break; other keys are ignored. Values may
// hold anything.
void set_gui_memory_value(std::string_view key, std::string value);
void remove_gui_memory_value(std::string_view key);

// Shell internals: give a new context this memory (before its ini data is loaded) and drop it
// when the context goes.
void install_gui_memory(ImGuiContext* imgui);
void forget_gui_memory(ImGuiContext* imgui);

}  // namespace platform::shell
