#pragma once
// Writing the settings file from the frame only when something it holds changed, and at most once
// per frame: a viewport message, a presence name or a remote update that leaves the value as it
// was writes nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace client::rooms {

class FrameWriteGate {
 public:
  // `write(wait)` writes the file: waited for when any change of the frame expected its write to
  // be done on return, else handed off the frame.
  explicit FrameWriteGate(std::function<void(bool wait)> write) : write_(std::move(write)) {}
  // Notes the value a change would store; a value equal to the last written one asks for nothing.
  void offer(const std::string& key, const std::string& value);
  // A change that already knows it differs (the settings' own save): asks for the write.
  void ask(bool wait);
  // At the end of the frame: one write when anything offered differed from what was written, or
  // anything asked. Gives whether it wrote.
  bool end_frame();
  bool pending() const { return dirty_; }

 private:
  std::function<void(bool wait)> write_;
  bool dirty_ = false;
  bool wait_ = false;
  std::vector<std::pair<std::string, std::string>> written_;
};

// A comment's time as the user's own clock shows it: "2026-12-17 09:05" in local time; empty
// without a time.
std::string comment_time_text(std::optional<std::int64_t> unix_ms);

}  // namespace client::rooms
