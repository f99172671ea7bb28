#pragma once
// The sound check on the microphone: the input level meter (its RMS with a decaying peak) and the
// verdict sentence it gives. Naming the notes heard needs the page turner's pitch front end; until
// it is here no strike is counted, so the verdict speaks of the level alone and nothing is shown
// as heard. The count-in needs the page turner's follower and stays "not available".
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>

#include "client/src/audio/device.hpp"
#include "client/src/chrome/overlays.hpp"

namespace client::chrome {

// The meter after one input chunk: max(rms of the chunk, level × 0.95); an empty chunk only
// decays it.
float meter_after(float level, std::span<const float> chunk);

// The verdict for a level and the strikes heard with and without a clear pitch.
std::pair<std::string, VerdictKind> sound_check_verdict(float level, uint64_t pitched, uint64_t unpitched);

inline constexpr std::string_view kNoMicrophone = "No microphone found. Check your system sound settings.";

class MicrophonePageTurn final : public PageTurnServices {
 public:
  using HostSource = std::function<audio::Host&()>;
  explicit MicrophonePageTurn(HostSource host) : host_(std::move(host)) {}

  bool is_paused() const override { return paused_; }
  void set_paused(bool paused) override { paused_ = paused; }
  bool microphone_running() const override { return false; }
  base::Result<void> start_count_in() override { return UnavailablePageTurn().start_count_in(); }
  void stop_count_in() override {}
  std::optional<SoundCheckReading> sound_check() const override;
  // Opens the default input device and starts metering it; an open check starts afresh.
  base::Result<void> start_sound_check() override;
  void stop_sound_check() override;

 private:
  struct Meter {
    std::mutex m;
    float level = 0;
  };
  HostSource host_;
  bool paused_ = false;
  std::shared_ptr<Meter> meter_;
  std::unique_ptr<audio::Stream> stream_;
};

}  // namespace client::chrome
