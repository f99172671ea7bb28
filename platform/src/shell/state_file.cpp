#include "platform/src/shell/state_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace platform::shell {

bool plausible(const WindowGeometry& g) {
  auto side_ok = [](int v) { return v >= kMinWindowSide && v <= kMaxWindowSide; };
  auto pos_ok = [](int v) { return v > -kMaxWindowSide && v < 4 * kMaxWindowSide; };
  return side_ok(g.width) && side_ok(g.height) && pos_ok(g.x) && pos_ok(g.y);
}

ShellState load_state(const std::filesystem::path& file) {
  ShellState state;
  std::ifstream in(file, std::ios::binary);
  if (!in) return state;
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return state;

  if (auto w = doc.find("window"); w != doc.end() && w->is_object()) {
    WindowGeometry g;
    bool complete = true;
    for (auto [key, field] : {std::pair{"x", &g.x}, std::pair{"y", &g.y},
                              std::pair{"width", &g.width}, std::pair{"height", &g.height}}) {
      auto v = w->find(key);
      if (v == w->end() || !v->is_number_integer()) {
        complete = false;
        break;
      }
      auto n = v->get<int64_t>();
      if (n < INT32_MIN || n > INT32_MAX) {
        complete = false;
        break;
      }
      *field = static_cast<int>(n);
    }
    if (complete && plausible(g)) state.window = g;
  }
  if (auto m = doc.find("gui_memory"); m != doc.end() && m->is_string()) {
    state.gui_memory = m->get<std::string>();
  }
  if (auto s = doc.find("storage"); s != doc.end() && s->is_object()) {
    for (const auto& [key, value] : s->items()) {
      if (value.is_string()) state.storage.set(key, value.get<std::string>());
    }
  }
  return state;
}

namespace {

std::string errno_text() { return std::strerror(errno); }

}  // namespace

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
  std::string text =
      doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  std::error_code ec;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      return base::err(fmt::format("Could not create the folder {}: {}.",
                                   file.parent_path().string(), ec.message()));
    }
  }
  std::random_device rd;
  std::filesystem::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = file;
    tmp += fmt::format(".{:08x}.tmp", rd());
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    return base::err(fmt::format("Could not write {}: {}.", file.string(), errno_text()));
  }
  auto fail = [&](std::string why) -> base::Result<void> {
    ::close(fd);
    std::error_code ignore;
    std::filesystem::remove(tmp, ignore);
    return base::err(fmt::format("Could not write {}: {}.", file.string(), why));
  };
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text());
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno_text());
  if (::close(fd) != 0) {
    fd = -1;
    std::error_code ignore;
    std::filesystem::remove(tmp, ignore);
    return base::err(fmt::format("Could not write {}: {}.", file.string(), errno_text()));
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    std::string why = errno_text();
    std::error_code ignore;
    std::filesystem::remove(tmp, ignore);
    return base::err(fmt::format("Could not write {}: {}.", file.string(), why));
  }
  return base::ok();
}

}  // namespace platform::shell
