#pragma once
// Plays one short ready-made sound once (the count-in, the anti-rush alarm) on its own output
// stream; dropping the player cuts it. Outside Device mode an alert is silent.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/audio/device.hpp"

namespace client::audio {

class AlertPlayer {
 public:
  // `render` makes the mono sound at the output's rate; it is called only in Device mode.
  static base::Result<std::unique_ptr<AlertPlayer>> play_with(
      AudioBackend backend, const std::function<std::vector<float>(std::uint32_t)>& render);
  bool has_stream() const { return stream_ != nullptr; }

 private:
  AlertPlayer() = default;
  std::unique_ptr<Stream> stream_;
};

}  // namespace client::audio
