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
  explicit FrameWriteGate(std::function<void()> write) : write_(std::move(write)) {}
  // Notes the value a change would store; a value equal to the last written one asks for nothing.
  void offer(const std::string& key, const std::string& value);
  // At the end of the frame: one write when anything offered differed from what was written.
  // Gives whether it wrote.
  bool end_frame();

 private:
  std::function<void()> write_;
  std::optional<std::string> dirty_;
  std::vector<std::pair<std::string, std::string>> written_;
};

// A comment's time as the user's own clock shows it: "2026-12-17 09:05" in local time; empty
// without a time.
std::string comment_time_text(std::optional<std::int64_t> unix_ms);

}  // namespace client::rooms
