// The shell's state written: the window, the GUI's memory and the stored values as JSON, saved
// atomically.
#include "platform/src/shell/state_file.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <system_error>

#include "base/src/atomic_file.hpp"
#include "base/src/json_value_text.hpp"

namespace platform::shell {

base::Result<void> save_state(const std::filesystem::path& file, const ShellState& state) {
  nlohmann::json doc = nlohmann::json::object();
  if (state.window) {
    doc["window"] = {{"x", state.window->x},
                     {"y", state.window->y},
                     {"width", state.window->width},
                     {"height", state.window->height}};
  }
  if (state.gui_memory) doc["gui_memory"] = *state.gui_memory;
  nlohmann::json storage = nlohmann::json::object();
  for (const auto& [key, value] : state.storage.entries()) storage[key] = value;
  doc["storage"] = std::move(storage);
  // Invalid UTF-8 in a stored value is replaced rather than failing the whole save.
  std::string text = base::json::dump_value(doc, 2, /*replace_invalid_utf8=*/true) + "\n";

  std::error_code ec;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      return base::err(fmt::format("Could not create the folder {}: {}.", file.parent_path().string(), ec.message()));
    }
  }
  return base::write_file_atomic(file, text);
}

}  // namespace platform::shell
