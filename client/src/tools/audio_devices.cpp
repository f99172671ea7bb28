/*
 * Starts a recorder or clip player on the stored backend and keeps it only on success, so a failed
 * start leaves the earlier one in place.
 */
#include "client/src/tools/audio_devices.hpp"

#include <utility>

namespace client::tools {

base::Result<void> StreamAudioDevices::start_recording() {
  auto r = audio::AudioRecorder::start_with(backend_);
  if (!r) return base::err(r.error());
  recorder_ = std::move(*r);
  return base::ok();
}

base::Result<void> StreamAudioDevices::play(const std::vector<uint8_t>& wav, const std::string& author) {
  auto p = audio::AudioPlayer::start_with(backend_, wav, author);
  if (!p) return base::err(p.error());
  player_ = std::move(*p);
  return base::ok();
}

}  // namespace client::tools
