#pragma once
// Writing the settings file off the frame. The settings manager hands every save to one worker
// thread, which writes through the atomic file replacement; a copy handed in while an earlier one
// waits replaces it, so the file always ends with the last values handed in, whoever saved them.
// `flush` waits for that last write.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/src/result.hpp"
#include "client/src/history/history_config.hpp"

namespace client::history {

class SettingsWriter {
 public:
  SettingsWriter();
  ~SettingsWriter();  // writes what is still waiting, then stops
  SettingsWriter(const SettingsWriter&) = delete;
  SettingsWriter& operator=(const SettingsWriter&) = delete;

  // Settings to be written to `path`.
  void submit(const std::filesystem::path& path, const HistoryConfig& config);
  // Waits until everything handed in is written; the last write's failure, if any.
  base::Result<void> flush();
  // How many writes reached the file (several submits may share one).
  uint64_t writes() const;

 private:
  void run();
  struct Job {
    std::filesystem::path path;
    HistoryConfig config;
  };
  mutable std::mutex m_;
  std::condition_variable wake_, done_;
  std::optional<Job> pending_;
  bool writing_ = false, stop_ = false;
  uint64_t writes_ = 0;
  std::optional<std::string> last_error_;
  std::thread worker_;
};

}  // namespace client::history
