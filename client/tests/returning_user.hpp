// The settings a test's program starts with when the test is not about the first run: those of a
// returning user, who answered the first run's question of what they play before, so that its
// screen does not stand over the score the test works on.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "client/src/history/history_config.hpp"

namespace client::testing {

// Writes history.json into the settings folder (made when missing): the default settings with
// the first run behind the user. Call it before the program is started on that folder.
inline void write_returning_user_settings(const std::filesystem::path& settings_folder) {
  history::HistoryConfig config;
  config.instrument_onboarding_seen = true;
  std::filesystem::create_directories(settings_folder);
  std::ofstream out(settings_folder / "history.json", std::ios::binary | std::ios::trunc);
  out << history::write_history_json(config);
  if (!out.flush()) throw std::runtime_error("the returning user's settings could not be written");
}

}  // namespace client::testing
