#pragma once
// Writing the settings file off the frame: a row that saves on every frame of a drag (a size
// slider) hands the writer a copy of the settings instead of saving in the frame. One worker
// thread writes them through the atomic file replacement; a copy handed in while an earlier one
// waits replaces it, so the file always ends with the last values handed in. `flush` waits for
// that last write.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/src/result.hpp"
#include "client/src/history/history.hpp"

namespace client::toolbox {

class SettingsWriter {
 public:
  SettingsWriter();
  ~SettingsWriter();  // writes what is still waiting, then stops
  SettingsWriter(const SettingsWriter&) = delete;
  SettingsWriter& operator=(const SettingsWriter&) = delete;

  // The settings as they stand, to be written to the manager's file.
  void submit(const history::HistoryManager& history);
  // Waits until everything handed in is written; the last write's failure, if any.
  base::Result<void> flush();
  // How many writes reached the file (several submits may share one).
  uint64_t writes() const;

 private:
  void run();
  struct Job {
    std::filesystem::path path;
    history::HistoryConfig config;
  };
  mutable std::mutex m_;
  std::condition_variable wake_, done_;
  std::optional<Job> pending_;
  bool writing_ = false, stop_ = false;
  uint64_t writes_ = 0;
  std::optional<std::string> last_error_;
  std::thread worker_;
};

}  // namespace client::toolbox
