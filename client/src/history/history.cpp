#include "client/src/history/history.hpp"
#include "client/src/history/settings_flusher.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "base/src/atomic_file.hpp"
#include "base/src/utf8.hpp"

namespace client::history {

namespace fs = std::filesystem;

namespace {

// Reads the whole file; nullopt when it does not exist, an error when it exists but cannot be read.
base::Result<std::optional<std::string>> read_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::optional<std::string>{};
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::err(fmt::format("Could not open {}.", path.string()));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return base::err(fmt::format("Could not read {}.", path.string()));
  return std::optional<std::string>{ss.str()};
}

}  // namespace

EnvLookup process_env() {
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    std::string s(v);
    if (!base::utf8_valid(s)) return std::nullopt;
    return s;
  };
}

HistoryLocation locate_history(const EnvLookup& env) {
  std::string file_name = "history.json";
  if (auto profile = env("ZORV_PROFILE"); profile && !profile->empty()) file_name = "history_" + *profile + ".json";

  HistoryLocation loc;
  fs::path folder = ".";
  if (auto home = env("HOME")) {
    fs::path base;
    if (auto xdg = env("XDG_CONFIG_HOME"))
      base = *xdg;  // an empty value is taken literally
    else
      base = fs::path(*home) / ".config";
    folder = base / "brimwold";
    loc.default_folder = folder;
  }
  if (auto dir = env("ZORV_HISTORY_DIR"); dir && !dir->empty())
    loc.path = fs::path(*dir) / file_name;
  else
    loc.path = folder / file_name;
  return loc;
}

std::uint64_t unix_now_secs() {
  auto d = std::chrono::system_clock::now().time_since_epoch();
  auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}


HistoryManager::HistoryManager(const HistoryManager&) = default;
HistoryManager::HistoryManager(HistoryManager&&) noexcept = default;
HistoryManager& HistoryManager::operator=(const HistoryManager&) = default;
HistoryManager& HistoryManager::operator=(HistoryManager&&) noexcept = default;
HistoryManager::~HistoryManager() = default;

HistoryManager HistoryManager::new_() { return new_with_env(process_env()); }

HistoryManager HistoryManager::new_with_env(const EnvLookup& env) {
  HistoryLocation loc = locate_history(env);
  if (loc.default_folder) {
    std::error_code ec;
    fs::create_directories(*loc.default_folder, ec);  // a failure shows up later as failed saves
  }
  return at(loc.path);
}

HistoryManager HistoryManager::at(const fs::path& path) {
  HistoryManager m;
  m.path = path;
  m.now_secs = unix_now_secs;
  auto text = read_file(path);
  bool unreadable = false;
  if (!text) {
    unreadable = true;
  } else if (text->has_value()) {
    auto parsed = read_history_json(**text);
    if (parsed) {
      m.config = std::move(*parsed);
      m.load_outcome_ = LoadOutcome::Loaded;
    } else {
      unreadable = true;
    }
  }
  if (unreadable) {
    // Keep what the user had: loading leaves the file alone, and the first save moves it aside
    // before it writes the defaults in its place.
    m.load_outcome_ = LoadOutcome::Unreadable;
    m.aside_ = std::make_shared<Aside>();
    m.aside_->pending = true;
    m.config = HistoryConfig{};
  }

  if (!m.config.hosted_migrated) {
    for (auto& item : m.config.items) {
      if (item.item_type == ItemType::RemoteRoom && item.owner && *item.owner == m.config.username) item.hosted = true;
    }
    m.config.hosted_migrated = true;
    m.save();
  }
  return m;
}

void HistoryManager::set_aside_before_writing() {
  if (!aside_ || !aside_->pending) return;
  aside_->pending = false;
  if (auto moved = base::set_aside(path, now_secs ? now_secs() : unix_now_secs())) aside_->moved_to = *moved;
}

base::Result<void> HistoryManager::try_save() {
  set_aside_before_writing();
  const std::string text = write_history_json(finite_copy(config));
  // Through a temporary file and a rename: an interrupted save never leaves a cut-off file. The
  // flush to disk waits on the worker, so a save made on every frame costs the frame no disk wait.
  base::AtomicWriteOptions options;
  options.sync_each = false;
  auto written = base::write_file_atomic(path, text, options);
  if (written) {
    if (!flusher_) flusher_ = std::make_shared<SettingsFlusher>();
    flusher_->submit(path);
  }
  return written;
}

base::Result<void> HistoryManager::flush_saves() {
  if (!flusher_) return base::ok();
  return flusher_->flush();
}

void HistoryManager::save() { (void)try_save(); }

}  // namespace client::history
