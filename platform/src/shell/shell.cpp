#include "platform/src/shell/shell.hpp"

namespace platform::shell {

std::string_view renderer_name(Renderer renderer) {
  switch (renderer) {
    case Renderer::OpenGl3: return "opengl3";
  }
  return "opengl3";
}

std::filesystem::path default_state_dir(const char* xdg_config_home, const char* home) {
  if (xdg_config_home && *xdg_config_home && std::filesystem::path(xdg_config_home).is_absolute()) {
    return std::filesystem::path(xdg_config_home) / "tessaline";
  }
  if (home && *home) return std::filesystem::path(home) / ".config" / "tessaline";
  return std::filesystem::path(".config") / "tessaline";
}

base::Result<void> run(const std::string&, NativeOptions, AppCreator) {
  return base::err("The window is not available yet.");
}

}  // namespace platform::shell
