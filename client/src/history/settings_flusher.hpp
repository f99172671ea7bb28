#pragma once
// Putting the settings file on disk off the frame. Every save writes the file in the frame that
// asked for it (a temporary file and a rename, so readers and a crash of the program see the old
// record or the whole new one); what waits for the disk, the flush of the file and of its folder,
// is done here, on one worker thread. Paths handed in while a flush runs are flushed once after it.
// `flush` waits until every path handed in is on disk.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/src/result.hpp"

namespace client::history {

class SettingsFlusher {
 public:
  SettingsFlusher();
  ~SettingsFlusher();  // flushes what is still waiting, then stops
  SettingsFlusher(const SettingsFlusher&) = delete;
  SettingsFlusher& operator=(const SettingsFlusher&) = delete;

  // The file at `path` was just written and is to go to disk.
  void submit(const std::filesystem::path& path);
  // Waits until everything handed in is on disk; the last flush's failure, if any.
  base::Result<void> flush();

 private:
  void run();
  mutable std::mutex m_;
  std::condition_variable wake_, done_;
  std::optional<std::filesystem::path> pending_;
  bool flushing_ = false, stop_ = false;
  std::optional<std::string> last_error_;
  std::thread worker_;
};

}  // namespace client::history
