#include "client/src/rooms/frame_writes.hpp"

#include <time.h>

#include <algorithm>

#include <fmt/format.h>

namespace client::rooms {

void FrameWriteGate::offer(const std::string& key, const std::string& value) {
  auto it = std::find_if(written_.begin(), written_.end(), [&](const auto& e) { return e.first == key; });
  if (it != written_.end() && it->second == value) return;
  if (it == written_.end())
    written_.emplace_back(key, value);
  else
    it->second = value;
  dirty_ = true;
  wait_ = true;
}

void FrameWriteGate::ask(bool wait) {
  dirty_ = true;
  wait_ = wait_ || wait;
}

bool FrameWriteGate::end_frame() {
  if (!dirty_) return false;
  const bool wait = wait_;
  dirty_ = false;
  wait_ = false;
  if (write_) write_(wait);
  return true;
}

std::string comment_time_text(std::optional<std::int64_t> unix_ms) {
  if (!unix_ms) return {};
  std::int64_t ms = *unix_ms;
  time_t secs = static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  struct tm local {};
  if (!localtime_r(&secs, &local)) return {};
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min);
}

}  // namespace client::rooms
