#pragma once
// The window shell: a GLFW window with an OpenGL 3.3 core context, Dear ImGui drawn into it, and
// an event loop that sleeps until input, a repaint request or a due repaint-after, calling the
// application (app.hpp) every frame.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/src/result.hpp"
#include "platform/src/shell/app.hpp"
#include "platform/src/shell/fonts.hpp"
#include "platform/src/shell/icon.hpp"

namespace platform::shell {

// Options of the window itself. Unset options take the shell's defaults.
struct WindowOptions {
  std::optional<std::string> title;      // unset: the application name given to run
  std::optional<Vec2> inner_size;        // points; unset: 800 by 600
  // Made and set once the first frame is on the screen, which does not show it (the desktop's
  // icon of a large picture is decoded and sent to the display); none: the system's default icon.
  std::function<std::shared_ptr<const IconData>()> icon;
};

enum class Renderer : uint8_t { OpenGl3 };
// "opengl3", the name printed when the window starts.
std::string_view renderer_name(Renderer renderer);

struct NativeOptions {
  WindowOptions window;
  Renderer renderer = Renderer::OpenGl3;  // OpenGL 3.3 core profile
  int multisampling = 0;
  bool vsync = true;
  // Remember the window's position and size (and, when the app wants it, the GUI memory) in the
  // shell's state file.
  bool persist_window = true;
  // Folder of the state file; unset: $XDG_CONFIG_HOME/tessaline, else ~/.config/tessaline.
  std::optional<std::filesystem::path> state_dir;
  // Faces the GUI starts with (the app may rebuild the atlas at any time; the shell uploads a
  // rebuilt atlas before the next frame). None: the app builds the atlas while it is created,
  // and the shell builds none only to have it thrown away.
  std::optional<FontDefinitions> fonts = FontDefinitions::defaults();
  float font_size = 15.0f;
};

// The state file's name inside the state folder.
inline constexpr const char* kStateFileName = "shell_state.json";

// The default state folder for the given environment values (either may be null or empty).
std::filesystem::path default_state_dir(const char* xdg_config_home, const char* home);

// Opens the window, builds the application with `creator` and runs the event loop until the
// window is closed; then the final save and App::on_exit. Fails with a sentence when the window
// or its OpenGL context cannot be created.
base::Result<void> run(const std::string& app_name, NativeOptions options, AppCreator creator);

}  // namespace platform::shell
