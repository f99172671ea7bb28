#pragma once
// The audio pins' recorder and player on the audio module's device streams. The recording is
// left running for the recording controls to stop and take; playing a pin replaces any clip
// playing before it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/src/audio/clip_player.hpp"
#include "client/src/audio/device.hpp"
#include "client/src/audio/recorder.hpp"
#include "client/src/tools/pins.hpp"

namespace client::tools {

class StreamAudioDevices final : public AudioDevices {
 public:
  explicit StreamAudioDevices(audio::AudioBackend backend) : backend_(backend) {}

  base::Result<void> start_recording() override;
  bool recording() const override { return recorder_ && recorder_->live(); }
  base::Result<void> play(const std::vector<uint8_t>& wav, const std::string& author) override;

  // The running recording, handed to whoever stops it.
  std::unique_ptr<audio::AudioRecorder> take_recording() { return std::move(recorder_); }
  audio::AudioPlayer* player() { return player_.get(); }

 private:
  audio::AudioBackend backend_;
  std::unique_ptr<audio::AudioRecorder> recorder_;
  std::unique_ptr<audio::AudioPlayer> player_;
};

}  // namespace client::tools
