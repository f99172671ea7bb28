#pragma once
// The shell's own state file: window geometry, the GUI toolkit's memory and the application's
// Storage entries, as one small JSON document replaced atomically.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "base/src/result.hpp"
#include "platform/src/shell/app.hpp"

namespace platform::shell {

struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

struct ShellState {
  std::optional<WindowGeometry> window;
  std::optional<std::string> gui_memory;  // ImGui's ini text
  Storage storage;
};

// Reads the state file. A missing, unreadable or damaged file gives an empty state: the window
// then opens with its defaults, which is what a first run does anyway.
ShellState load_state(const std::filesystem::path& file);

// Writes the state file atomically (a unique temporary file beside it, flushed, renamed over it),
// creating its folder when needed.
base::Result<void> save_state(const std::filesystem::path& file, const ShellState& state);

// Window sizes outside this range in a state file are ignored.
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 16384;
bool plausible(const WindowGeometry& g);
// Whether a window at `g` shows enough of its top edge on one of the monitors' work areas to be
// grabbed; a window restored off every screen (a monitor since unplugged) could not be reached.
bool reachable_on(const WindowGeometry& g, std::span<const WindowGeometry> work_areas);

}  // namespace platform::shell
